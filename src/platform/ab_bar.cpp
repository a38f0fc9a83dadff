/*
 * Draws a bar graph. The face is filled first, then a sunken frame inset by the spacing, then a
 * dark well inside it, then tick marks beside a narrowed track, and last the filled part of the
 * track in the bar colour. track_rect centres a strip of BarMinSize thickness across the run.
 * fill_rect takes its length from filled_extent along that strip, from the bottom for a vertical
 * bar and from the left for a horizontal one. The setters turn negative sizes into zero and
 * repaint.
 */
#include "platform/ab_bar.h"

#include <QPainter>

#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

namespace {
constexpr int bevel_frame = 2;  // width of the sunken edge
}

ab_bar_t::ab_bar_t(Qt::Orientation orientation, QWidget* parent)
    : ab_scaled_t(parent, 100, 10, false), orientation_(orientation) {}

void ab_bar_t::setBarMinSize(int pixels) {
    bar_min_ = pixels < 0 ? 0 : pixels;
    update();
}

void ab_bar_t::setBevelSpacing(int pixels) {
    spacing_ = pixels < 0 ? 0 : pixels;
    update();
}

void ab_bar_t::setBarColor(TColor c) {
    bar_color_ = c;
    update();
}

QRect ab_bar_t::track_rect() const {
    const QRect inside = rect().adjusted(spacing_ + bevel_frame, spacing_ + bevel_frame,
                                         -spacing_ - bevel_frame, -spacing_ - bevel_frame);
    if (!inside.isValid()) return QRect();
    if (orientation_ == Qt::Vertical) {
        // Example: with an inside 20 wide and BarMinSize 8, the track is 8 wide at left + 6. A
        // BarMinSize larger than the inside is cut to the inside's width.
        const int w = bar_min_ > 0 ? std::min(bar_min_, inside.width()) : inside.width();
        return QRect(inside.left() + (inside.width() - w) / 2, inside.top(), w, inside.height());
    }
    const int h = bar_min_ > 0 ? std::min(bar_min_, inside.height()) : inside.height();
    return QRect(inside.left(), inside.top() + (inside.height() - h) / 2, inside.width(), h);
}

QRect ab_bar_t::fill_rect() const {
    const QRect t = track_rect();
    if (!t.isValid()) return QRect();
    if (orientation_ == Qt::Vertical) {
        const int h = filled_extent(ValueFrom(), ValueTo(), Value(), t.height());
        // bottom() is the last pixel row, so bottom() + 1 - h starts the fill h rows up. An h of 0
        // gives an empty rect, which paintEvent skips.
        return QRect(t.left(), t.bottom() + 1 - h, t.width(), h);
    }
    const int w = filled_extent(ValueFrom(), ValueTo(), Value(), t.width());
    return QRect(t.left(), t.top(), w, t.height());
}

void ab_bar_t::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    const QRect outer = rect().adjusted(spacing_, spacing_, -spacing_, -spacing_);
    if (!outer.isValid()) return;
    draw_bevel(p, outer, bevel_frame, false, face);
    const QRect inside = outer.adjusted(bevel_frame, bevel_frame, -bevel_frame, -bevel_frame);
    if (!inside.isValid()) return;
    p.fillRect(inside, QColor(32, 32, 32));
    const QRect track = track_rect();
    // Tick marks at the scale steps beside a narrow bar.
    p.setPen(QColor(150, 150, 150));
    for (int i = 1; i < ScaleSteps(); ++i) {
        if (orientation_ == Qt::Vertical) {
            // Ticks divide the whole inside evenly, not the track. With 10 steps and an inside 100
            // high, tick i lies 10 * i pixels above the bottom.
            const int y = inside.bottom() - inside.height() * i / ScaleSteps();
            // A tick is drawn only where the gap beside the track is at least 3 pixels, which
            // leaves a clear pixel at each end of the tick.
            if (track.left() - inside.left() >= 3)
                p.drawLine(inside.left() + 1, y, track.left() - 2, y);
            if (inside.right() - track.right() >= 3)
                p.drawLine(track.right() + 2, y, inside.right() - 1, y);
        } else {
            const int x = inside.left() + inside.width() * i / ScaleSteps();
            if (track.top() - inside.top() >= 3)
                p.drawLine(x, inside.top() + 1, x, track.top() - 2);
            if (inside.bottom() - track.bottom() >= 3)
                p.drawLine(x, track.bottom() + 2, x, inside.bottom() - 1);
        }
    }
    // The unfilled track colour goes down first and the fill is painted over it.
    p.fillRect(track, QColor(0, 40, 0));
    const QRect fill = fill_rect();
    if (fill.isValid()) p.fillRect(fill, to_qcolor(bar_color_));
}
