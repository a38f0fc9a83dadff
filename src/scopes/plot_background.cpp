/*
 * Paints a live plot's background from a cached image, which is redrawn only when the requested
 * size or mesh switch differs from the last paint.
 */
#include "scopes/plot_background.h"

#include "platform/canvas.h"

void plot_background_t::paint(TBitmap& bitmap, bool mesh) {
    paint(bitmap.Canvas, bitmap.Width(), bitmap.Height(), mesh);
}

void plot_background_t::paint(TCanvas& canvas, int w, int h, bool mesh) {
    // A default cache image is 0 x 0, so the first paint with a nonzero size builds it.
    if (cache_.width() != w || cache_.height() != h || cached_mesh_ != mesh) {
        cache_ = QImage(w, h, QImage::Format_RGB32);
        cached_mesh_ = mesh;
        TCanvas c(&cache_);
        c.Brush = TBrush{clWhite, bsSolid};
        c.FillRect(0, 0, w, h);
        if (mesh) {
            c.Pen = TPen{clSilver, 1, psDot};
            for (int y = mesh_pitch - 1; y < h; y += mesh_pitch) {
                c.MoveTo(0, y);
                c.LineTo(w, y);
            }
            for (int x = mesh_pitch - 1; x < w; x += mesh_pitch) {
                c.MoveTo(x, 0);
                c.LineTo(x, h);
            }
        }
    }
    canvas.Draw(0, 0, cache_);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
}
