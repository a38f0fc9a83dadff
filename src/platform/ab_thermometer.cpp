/*
 * Paints a thermometer: a tube over a round bulb, filled from the bottom in proportion to Value
 * between ValueFrom and ValueTo, with ticks and labels on the tube's left. bulb_diameter and
 * tube_rect size everything from the widget's width, height and font, and fill_rect derives the
 * column from tube_rect through filled_extent. paintEvent draws in a fixed order: background,
 * bulb, tube outline and glass, the neck into the bulb, the column, then the scale.
 */
#include "platform/ab_thermometer.h"

#include <QPainter>

#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

TAbThermometer::TAbThermometer(QWidget* parent) : ab_scaled_t(parent, 100, 5, false) {}

void TAbThermometer::setFillColor(TColor c) {
    fill_ = c;
    update();
}

// A third of the width or a fifth of the height, whichever is smaller, never below 8: a 60 x 200
// widget gives min(20, 40) = 20.
int TAbThermometer::bulb_diameter() const {
    return std::max(8, std::min(width() / 3, height() / 5));
}

QRect TAbThermometer::tube_rect() const {
    const int d = bulb_diameter();
    const int tube_w = std::max(3, d / 2);
    const int cx = width() * 2 / 3;
    const int top = fontMetrics().height() / 2 + 2;
    // With height 200 and d 20 the tube ends at 182 while the bulb starts at 179, so the two
    // overlap.
    const int bottom = height() - d + 2;  // the tube runs into the bulb
    return QRect(cx - tube_w / 2, top, tube_w, std::max(1, bottom - top));
}

QRect TAbThermometer::fill_rect() const {
    const QRect t = tube_rect();
    const int h = filled_extent(ValueFrom(), ValueTo(), Value(), t.height());
    // Bottom-aligned: the top is bottom + 1 - h, so h = 0 gives an empty rect, which paintEvent
    // skips.
    return QRect(t.left(), t.bottom() + 1 - h, t.width(), h);
}

void TAbThermometer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    const QRect tube = tube_rect();
    const int d = bulb_diameter();
    // The bulb sits one pixel above the bottom edge; (tube.width() + 1) % 2 shifts it one pixel
    // right when the tube width is even.
    const QRect bulb(tube.center().x() - d / 2 + (tube.width() + 1) % 2, height() - d - 1, d, d);
    const QColor glass(245, 245, 245);
    const QColor outline(90, 90, 90);
    const QColor fill = to_qcolor(fill_);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the antialiased one-pixel outline inside the bulb's rect.
    p.drawEllipse(QRectF(bulb).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setRenderHint(QPainter::Antialiasing, false);
    // Tube: glass with an outline, then the column.
    p.fillRect(tube.adjusted(-1, -1, 1, 0), outline);
    p.fillRect(tube, glass);
    // The neck is painted in the fill colour from the tube's bottom down past the bulb's top,
    // covering the bulb outline there so the column runs into the bulb.
    p.fillRect(QRect(tube.left(), tube.bottom() + 1, tube.width(), bulb.top() - tube.bottom() + 2),
               fill);
    const QRect f = fill_rect();
    if (f.isValid()) p.fillRect(f, fill);

    // Scale on the left of the tube.
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm = fontMetrics();
    const QStringList labels = ScaleLabels();
    // Tick i = 0 sits at the tube's bottom and i = ScaleSteps at its top; ScaleSteps must be above
    // zero and ScaleLabels must hold ScaleSteps + 1 entries.
    for (int i = 0; i <= ScaleSteps(); ++i) {
        const int y =
            tube.bottom() - int(std::lround(double(tube.height() - 1) * i / ScaleSteps()));
        p.drawLine(tube.left() - 6, y, tube.left() - 2, y);
        if (i < ScaleSteps()) {
            const int ym =
                tube.bottom() - int(std::lround((tube.height() - 1) * (i + 0.5) / ScaleSteps()));
            p.drawLine(tube.left() - 4, ym, tube.left() - 2, ym);
        }
        const QString& label = labels[i];
        const int w = fm.horizontalAdvance(label);
        // Labels end 8 pixels left of the tube and are centred vertically on their tick.
        p.drawText(QPoint(tube.left() - 8 - w, y - fm.height() / 2 + fm.ascent()), label);
    }
}
