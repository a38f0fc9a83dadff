/*
 * Draws rectangular edges as nested one-pixel outlines, shrinking r by one pixel on every side for
 * each pass. The passes stop after width outlines or once the rectangle has no area. draw_bevel
 * uses two shades of the face colour, and draw_band uses one colour.
 */
#include "platform/instrument_paint.h"

#include <QPainter>

void draw_bevel(QPainter& p, const QRect& r, int width, bool raised, const QColor& face) {
    // Fixed factors set the two bevel shades: lighter(150) brightens the face and darker(170) dims
    // it.
    const QColor light = face.lighter(150);
    const QColor dark = face.darker(170);
    const QColor tl = raised ? light : dark;
    const QColor br = raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        // A rectangle narrower than twice the width collapses, and the passes stop there.
        if (e.width() <= 0 || e.height() <= 0) break;
        p.fillRect(QRect(e.left(), e.top(), e.width(), 1), tl);
        p.fillRect(QRect(e.left(), e.top(), 1, e.height()), tl);
        // Bottom and right are drawn last, so the top-right and bottom-left corner pixels take the
        // bottom-right colour.
        p.fillRect(QRect(e.left(), e.bottom(), e.width(), 1), br);
        p.fillRect(QRect(e.right(), e.top(), 1, e.height()), br);
    }
}

void draw_band(QPainter& p, const QRect& r, int width, const QColor& colour) {
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        if (e.width() <= 0 || e.height() <= 0) break;
        p.fillRect(QRect(e.left(), e.top(), e.width(), 1), colour);
        p.fillRect(QRect(e.left(), e.top(), 1, e.height()), colour);
        p.fillRect(QRect(e.left(), e.bottom(), e.width(), 1), colour);
        p.fillRect(QRect(e.right(), e.top(), 1, e.height()), colour);
    }
}

QColor disabled_text_colour() {
    return QColor(128, 128, 128);
}
