#include "platform/ab_col_bit_btn.h"

#include <QPainter>

#include "platform/instrument_paint.h"

TAbColBitBtn::TAbColBitBtn(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TAbColBitBtn::setColorOn(TColor c) {
    color_on_ = c;
    update();
}

void TAbColBitBtn::setColorOff(TColor c) {
    color_off_ = c;
    update();
}

void TAbColBitBtn::setBevelWidth(int width) {
    bevel_ = width < 0 ? 0 : width;
    update();
}

void TAbColBitBtn::setFontColor(TColor c) {
    font_color_ = c;
    update();
}

QSize TAbColBitBtn::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * bevel_ + 16,
                 fontMetrics().height() + 2 * bevel_ + 8);
}

QRect TAbColBitBtn::caption_rect() const {
    // Across the bevel in height: a wide bevel on a low button leaves too little room between
    // its edges for marks stacked above and below the letters, and a mark drawn over the bevel
    // still reads.
    return rect().adjusted(bevel_ + 2, 1, -bevel_ - 2, -1);
}

void TAbColBitBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown();
    const QColor face = to_qcolor(down ? color_on_ : color_off_);
    const QRect r = rect();
    p.fillRect(r, face);
    // A dark outline keeps the button readable on panels of the same colour.
    p.setPen(QColor(64, 64, 64));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    draw_bevel(p, r.adjusted(1, 1, -1, -1), bevel_, !down, face);
    QRect text_rect = caption_rect();
    if (down) text_rect.translate(1, 1);
    p.setFont(font());
    p.setPen(isEnabled() ? to_qcolor(font_color_) : disabled_text_colour());
    p.drawText(text_rect, Qt::AlignCenter | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QPen dots(QColor(0, 0, 0));
        dots.setStyle(Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(bevel_ + 2, bevel_ + 2, -bevel_ - 3, -bevel_ - 3));
    }
}
