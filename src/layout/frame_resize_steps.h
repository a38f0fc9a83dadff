// The frame's share of the main window's resize pass: the sizes the engine cannot set by itself
// (bar widths and bevels of the lambda bars, the dial meters' shape, the error lamp's size),
// run after every apply. It also keeps the clips picture clear of the progress strip, which its
// rows let overlap by a pixel or two on the smallest windows.
#pragma once

#include <QPointer>
#include <array>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"

class TAbVBar;
class TAb180Meter;
class TAbLED;

class frame_resize_steps_t {
  public:
    // Looks the controls and geometries up once; a missing one is skipped by run().
    frame_resize_steps_t(hierarhic_control_resizer_t& engine, const control_finder_t& find);
    void run() const;

  private:
    struct bars_t {
        const switch_size_stream_pair_t* geometry = nullptr;
        std::array<QPointer<TAbVBar>, 2> bars;
    };
    std::array<bars_t, 2> bars_;
    std::array<QPointer<TAb180Meter>, 2> meters_;
    QPointer<TAbLED> error_lamp_;
    QPointer<QWidget> clips_;
    QPointer<QWidget> progress_;
    const size_stream_pair_t* error_lamp_pair_ = nullptr;
};
