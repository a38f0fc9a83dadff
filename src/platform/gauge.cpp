/*
 * Keeps a gauge's range and progress in plain ints and repaints after each change, and wraps
 * QProgressBar so that out-of-range positions are held at the nearer end. TCGauge's range setters
 * never leave the range inverted, and each passes the old progress back through setProgress so it
 * is clamped again. Painting takes the bar width from filled_extent, which rounds, while the
 * percentage text truncates.
 */
#include "platform/gauge.h"

#include <QPainter>

#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

TCGauge::TCGauge(QWidget* parent) : QWidget(parent) {}

void TCGauge::setMinValue(int v) {
    // Raising max_ to the new minimum keeps min_ <= max_, which the clamp in setProgress and the
    // division in PercentDone rely on.
    min_ = v;
    if (max_ < min_) max_ = min_;
    setProgress(progress_);
    update();
}

void TCGauge::setMaxValue(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setProgress(progress_);
    update();
}

void TCGauge::setProgress(int v) {
    v = v < min_ ? min_ : (v > max_ ? max_ : v);
    if (v == progress_) return;
    progress_ = v;
    update();
}

int TCGauge::PercentDone() const {
    // The product is taken in long long so that a wide range cannot overflow int; the result
    // truncates, so min 0, max 3 and progress 2 give 200 / 3 = 66. An empty range gives 0 rather
    // than dividing by zero.
    return max_ == min_ ? 0 : int((long long)(progress_ - min_) * 100 / (max_ - min_));
}

void TCGauge::setForeColor(TColor c) {
    fore_ = c;
    update();
}

void TCGauge::setBackColor(TColor c) {
    back_ = c;
    update();
}

void TCGauge::setShowText(bool on) {
    show_text_ = on;
    update();
}

void TCGauge::setBorder(bool on) {
    border_ = on;
    update();
}

QRect TCGauge::bar_rect() const {
    // The border takes one pixel on each side, so the bar fills only the space inside it.
    const QRect inside = border_ ? rect().adjusted(1, 1, -1, -1) : rect();
    const int w = filled_extent(min_, max_, progress_, inside.width());
    return QRect(inside.left(), inside.top(), w, inside.height());
}

void TCGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), to_qcolor(back_));
    const QRect bar = bar_rect();
    if (bar.width() > 0) p.fillRect(bar, to_qcolor(fore_));
    if (border_) draw_band(p, rect(), 1, QColor(0, 0, 0));
    if (show_text_) {
        const QString text = QString::number(PercentDone()) + QLatin1Char('%');
        p.setFont(font());
        // The text is written in the back colour over the bar and the bar colour beyond it.
        p.setClipRect(bar);
        p.setPen(to_qcolor(back_));
        p.drawText(rect(), Qt::AlignCenter, text);
        // The second pass starts one column past the bar's last column, so the two clip areas
        // never draw the same pixel twice.
        p.setClipRect(QRect(bar.right() + 1, 0, width(), height()));
        p.setPen(to_qcolor(fore_));
        p.drawText(rect(), Qt::AlignCenter, text);
    }
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void TProgressBar::setPosition(int v) {
    v = v < minimum() ? minimum() : (v > maximum() ? maximum() : v);
    setValue(v);
}

void TProgressBar::setMax(int v) {
    // setMaximum can reset the value when it falls outside the new range, so the position is read
    // first and then put back, held inside the new range.
    const int pos = value();
    setMaximum(v);
    setPosition(pos);
}

void TProgressBar::setMin(int v) {
    const int pos = value();
    setMinimum(v);
    setPosition(pos);
}
