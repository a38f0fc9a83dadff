/*
 * Paints and drives a horizontal slider with three parts: a title line with the signal's name and
 * its formatted value, a groove with a thumb, and a tick scale with labels below. Rows are placed
 * from the ink bounds of their texts. The title baseline is measured from the face top and the
 * scale baseline from the face bottom, with the ticks above the labels and the groove midway
 * between the title and the ticks. Mouse presses and drags, and the arrow, Page, Home and End
 * keys, set the value through user_set.
 */
#include "platform/ab_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/font_height.h"
#include "platform/format_float.h"
#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

namespace {
constexpr int band = 2;      // outer band in the bevel colour
constexpr int edge = 1;      // raised edge inside it
constexpr int thumb_w = 11;  // odd, so the value sits on its centre line
constexpr int thumb_h = 16;
// The gap between the control's edge and both the title text and the thumb's outer travel.
constexpr int inset = band + edge + 4;
constexpr int major_tick = 6;  // tick lengths below the groove, in pixels
constexpr int minor_tick = 3;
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

QRect TAbHSlider::title_ink() const {
    // Every character a value can show, so that the line stays put as the value changes.
    return QFontMetrics(font()).tightBoundingRect(signal_name_ + QStringLiteral("-0123456789.,"));
}

QRect TAbHSlider::scale_ink() const {
    return QFontMetrics(scale_font()).tightBoundingRect(ScaleLabels().join(QString()));
}

int TAbHSlider::title_baseline() const {
    return face_rect().top() + 2 - title_ink().top();
}

// The rows are placed by the ink of their texts, not by the font's line: a face that keeps room
// for marks above its letters (Thai) would otherwise push the scale out of a low slider. The
// labels sit on the face's bottom, the ticks above them, the thumb between the title and the
// ticks.
int TAbHSlider::scale_baseline() const {
    // A pixel above the face's edge, a few more where the slider has height to spare.
    const int spare = face_rect().height() - (content_height() - 2 * (band + edge));
    return face_rect().bottom() - 1 - std::clamp(spare / 4, 0, 3) - scale_ink().bottom();
}

int TAbHSlider::tick_top() const {
    return scale_baseline() + scale_ink().top() - 2 - major_tick;
}

int TAbHSlider::groove_left() const {
    // The groove starts half a thumb past the inset, so the thumb at either end stays clear of the
    // frame. With these constants the groove starts at 12.
    return inset + thumb_w / 2;
}

int TAbHSlider::groove_length() const {
    // At least 1, so a slider narrower than both margins still has a groove to place the thumb and
    // ticks on.
    return std::max(1, width() - 2 * groove_left());
}

int TAbHSlider::groove_y() const {
    const int title_bottom = title_baseline() + title_ink().bottom();
    // The groove sits midway between the title's last ink row and the first tick row.
    return (title_bottom + 1 + tick_top()) / 2;
}

QRect TAbHSlider::thumb_rect() const {
    // The thumb's centre is the groove start plus the filled length for the value, which lines it
    // up with the ticks at each step.
    const int x = groove_left() + filled_extent(ValueFrom(), ValueTo(), Value(), groove_length());
    return QRect(x - thumb_w / 2, groove_y() - thumb_h / 2, thumb_w, thumb_h);
}

QRect TAbHSlider::face_rect() const {
    return rect().adjusted(band + edge, band + edge, -band - edge, -band - edge);
}

QPoint TAbHSlider::scale_label_origin(int i) const {
    const QFontMetrics fm(scale_font());
    const int x = groove_left() + int(std::lround(double(groove_length()) * i / ScaleSteps()));
    const int w = fm.horizontalAdvance(ScaleLabels().value(i));
    const QRect face = face_rect();
    // Each label is centred on its tick but slid inward to stay within the face, so the end labels
    // do not run past the frame.
    return QPoint(std::max(face.left() + 1, std::min(x - w / 2, face.right() - w)),
                  scale_baseline());
}

QRect TAbHSlider::scale_label_rect(int i) const {
    return QFontMetrics(scale_font())
        .tightBoundingRect(ScaleLabels().value(i))
        .translated(scale_label_origin(i));
}

int TAbHSlider::content_height() const {
    // The sum of the frame, title ink, thumb, major tick and scale ink heights, with small gaps
    // between them. sizeHint returns it, and scale_baseline compares the real height against it.
    return 2 * (band + edge) + 2 + title_ink().height() + 2 + thumb_h + 2 + major_tick + 2 +
           scale_ink().height() + 1;
}

QSize TAbHSlider::sizeHint() const {
    return QSize(200, content_height());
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
    const int baseline = title_baseline();
    const QString value = format_float(value_format_, Value());
    p.drawText(QPoint(inset, baseline), signal_name_);
    // The value is right-aligned to the inset, so a longer value grows leftward.
    p.drawText(QPoint(width() - inset - fontMetrics().horizontalAdvance(value), baseline), value);

    // Groove.
    const int gy = groove_y();
    const QRect groove(groove_left(), gy - 2, groove_length(), 4);
    draw_bevel(p, groove, 1, false, face);

    // Scale below the thumb.
    const QColor scale_colour = isEnabled() ? to_qcolor(scale_font_color_) : disabled_text_colour();
    p.setPen(scale_colour);
    const int ticks = tick_top();
    const int minor = ScaleSteps() * sub_steps_;
    for (int i = 0; i <= minor; ++i) {
        // Ticks use the same rounding as the label positions, so major ticks land under their
        // labels.
        const int x = groove_left() + int(std::lround(double(groove_length()) * i / minor));
        // Every sub_steps_-th tick is major. Example: 10 steps with 2 sub-steps draws 21 ticks,
        // and the even ones are long.
        const bool major = i % sub_steps_ == 0;
        p.drawLine(x, ticks, x, ticks + (major ? major_tick : minor_tick) - 1);
    }
    p.setFont(scale_font());
    const QStringList labels = ScaleLabels();
    for (int i = 0; i <= ScaleSteps(); ++i) p.drawText(scale_label_origin(i), labels[i]);

    // Thumb.
    const QRect t = thumb_rect();
    const QColor thumb_face = isEnabled() ? face : face.lighter(105);
    p.fillRect(t, thumb_face);
    draw_bevel(p, t, 2, true, face);
    // A one-pixel line down the thumb's centre marks the value. thumb_w is odd, so center().x() is
    // the exact middle column.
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
    // The check runs after setValue has held the value in range, so a key pressed at an end, or a
    // drag past it, emits nothing.
    if (Value() != before) emit ValueChanged(Value());
}

void TAbHSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    const int x = e->position().toPoint().x();
    // A press moves the thumb to the clicked point at once, and later moves continue from there
    // while dragging_ is set.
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
    // Arrows move one minor tick and the Page keys one labelled step. Example: a range of 0 to 10
    // with 10 steps and 2 sub-steps gives 0.5 and 1.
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
            // Unhandled keys go to QWidget, which ignores them so that the parent can handle them.
            QWidget::keyPressEvent(e);
            return;
    }
}
