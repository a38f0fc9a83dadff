// The background of a live plot: white, with a dotted silver mesh every 40 pixels when it is
// switched on. It is drawn once per size and mesh state and copied at every paint, so a paint
// does not draw the mesh's dotted lines again.
#pragma once

#include <QImage>

class TBitmap;
class TCanvas;

class plot_background_t {
  public:
    // Mesh lines at 39, 79, 119, ... on both axes.
    static constexpr int mesh_pitch = 40;

    // Puts the background on a whole picture of this size and leaves the canvas's pen solid,
    // one pixel wide.
    void paint(TCanvas& canvas, int width, int height, bool mesh);
    void paint(TBitmap& bitmap, bool mesh);

  private:
    QImage cache_;
    bool cached_mesh_ = false;
};
