#include "platform/ab_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/font_height.h"
#include "platform/format_float.h"
#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

namespace {
constexpr int band = 2;      // outer band in the bevel colour
constexpr int edge = 1;      // raised edge inside it
constexpr int thumb_w = 11;  // odd, so the value sits on its centre line
constexpr int thumb_h = 16;
constexpr int inset = band + edge + 4;
}  // namespace

TAbHSlider::TAbHSlider(QWidget* parent) : ab_scaled_t(parent, 10, 10, true) {
    setFocusPolicy(Qt::StrongFocus);
}

void TAbHSlider::setScaleSubSteps(int n) {
    sub_steps_ = n < 1 ? 1 : n;
    update();
}

void TAbHSlider::setValueFormat(const QString& f) {
    value_format_ = f;
    update();
}

void TAbHSlider::setSignalName(const QString& name) {
    signal_name_ = name;
    update();
}

void TAbHSlider::setBevelColor(TColor c) {
    bevel_color_ = c;
    update();
}

void TAbHSlider::setScaleFontHeight(int cell_height) {
    scale_font_height_ = cell_height < 0 ? 0 : cell_height;
    update();
}

void TAbHSlider::setScaleFontColor(TColor c) {
    scale_font_color_ = c;
    update();
}

QFont TAbHSlider::scale_font() const {
    return font_with_cell_height(font(), scale_font_height_);
}

int TAbHSlider::title_height() const {
    return fontMetrics().height();
}

int TAbHSlider::groove_left() const {
    return inset + thumb_w / 2;
}

int TAbHSlider::groove_length() const {
    return std::max(1, width() - 2 * groove_left());
}

int TAbHSlider::groove_y() const {
    return band + edge + 2 + title_height() + 2 + thumb_h / 2;
}

QRect TAbHSlider::thumb_rect() const {
    const int x = groove_left() + filled_extent(ValueFrom(), ValueTo(), Value(), groove_length());
    return QRect(x - thumb_w / 2, groove_y() - thumb_h / 2, thumb_w, thumb_h);
}

QSize TAbHSlider::sizeHint() const {
    return QSize(
        200, groove_y() + thumb_h / 2 + 6 + QFontMetrics(scale_font()).height() + band + edge + 2);
}

void TAbHSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = to_qcolor(clBtnFace);
    const QRect r = rect();
    p.fillRect(r, face);
    draw_band(p, r, band, to_qcolor(bevel_color_));
    draw_bevel(p, r.adjusted(band, band, -band, -band), edge, true, face);

    const QColor text =
        isEnabled() ? palette().color(QPalette::WindowText) : disabled_text_colour();
    // Title line: the signal's name and its value.
    p.setFont(font());
    p.setPen(text);
    const QRect title(inset, band + edge + 2, width() - 2 * inset, title_height());
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, signal_name_);
    p.drawText(title, Qt::AlignRight | Qt::AlignVCenter, format_float(value_format_, Value()));

    // Groove.
    const int gy = groove_y();
    const QRect groove(groove_left(), gy - 2, groove_length(), 4);
    draw_bevel(p, groove, 1, false, face);

    // Scale below the thumb.
    const QColor scale_colour = isEnabled() ? to_qcolor(scale_font_color_) : disabled_text_colour();
    p.setPen(scale_colour);
    const int tick_top = gy + thumb_h / 2 + 2;
    const int minor = ScaleSteps() * sub_steps_;
    for (int i = 0; i <= minor; ++i) {
        const int x = groove_left() + int(std::lround(double(groove_length()) * i / minor));
        const bool major = i % sub_steps_ == 0;
        p.drawLine(x, tick_top, x, tick_top + (major ? 5 : 2));
    }
    const QFont sf = scale_font();
    p.setFont(sf);
    const QFontMetrics fm(sf);
    const QStringList labels = ScaleLabels();
    for (int i = 0; i <= ScaleSteps(); ++i) {
        const QString& label = labels[i];
        const int x = groove_left() + int(std::lround(double(groove_length()) * i / ScaleSteps()));
        const int w = fm.horizontalAdvance(label);
        int left = x - w / 2;
        left = std::max(band + edge + 1, std::min(left, width() - band - edge - 1 - w));
        p.drawText(QPoint(left, tick_top + 6 + fm.ascent()), label);
    }

    // Thumb.
    const QRect t = thumb_rect();
    const QColor thumb_face = isEnabled() ? face : face.lighter(105);
    p.fillRect(t, thumb_face);
    draw_bevel(p, t, 2, true, face);
    p.fillRect(QRect(t.center().x(), t.top() + 3, 1, t.height() - 6),
               isEnabled() ? QColor(0, 0, 0) : disabled_text_colour());
    if (hasFocus()) {
        QPen dots(QColor(0, 0, 0));
        dots.setStyle(Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            r.adjusted(band + edge + 1, band + edge + 1, -band - edge - 2, -band - edge - 2));
    }
}

void TAbHSlider::user_set(double v) {
    const double before = Value();
    setValue(v);
    if (Value() != before) emit ValueChanged(Value());
}

void TAbHSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    const int x = e->position().toPoint().x();
    user_set(value_at_position(ValueFrom(), ValueTo(), x - groove_left(), groove_length()));
}

void TAbHSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const int x = e->position().toPoint().x();
    user_set(value_at_position(ValueFrom(), ValueTo(), x - groove_left(), groove_length()));
}

void TAbHSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

void TAbHSlider::keyPressEvent(QKeyEvent* e) {
    const double small = (ValueTo() - ValueFrom()) / (ScaleSteps() * sub_steps_);
    const double large = (ValueTo() - ValueFrom()) / ScaleSteps();
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            user_set(Value() - small);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            user_set(Value() + small);
            break;
        case Qt::Key_PageDown:
            user_set(Value() - large);
            break;
        case Qt::Key_PageUp:
            user_set(Value() + large);
            break;
        case Qt::Key_Home:
            user_set(ValueFrom());
            break;
        case Qt::Key_End:
            user_set(ValueTo());
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
}
