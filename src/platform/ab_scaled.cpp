/*
 * Holds the value, the range, the step count and the label format that the scaled instruments
 * share. It also formats the scale's labels.
 */
#include "platform/ab_scaled.h"

#include <QStringList>

#include "platform/format_float.h"
#include "platform/instrument_scale.h"

ab_scaled_t::ab_scaled_t(QWidget* parent, double to, int steps, bool hold_in_range)
    : QWidget(parent), to_(to), steps_(steps), hold_in_range_(hold_in_range) {}

double ab_scaled_t::held(double v) const {
    // Display instruments pass values through unchanged. With hold_in_range_ set, the value is
    // clamped to the range, whose ends are sorted first so that a reversed From/To still clamps
    // correctly.
    if (!hold_in_range_) return v;
    const double lo = std::min(from_, to_), hi = std::max(from_, to_);
    return v < lo ? lo : (v > hi ? hi : v);
}

void ab_scaled_t::setValueFrom(double v) {
    from_ = v;
    // Moving an end re-holds the current value, so a held control never keeps a value outside the
    // new range.
    value_ = held(value_);
    update();
}

void ab_scaled_t::setValueTo(double v) {
    to_ = v;
    value_ = held(value_);
    update();
}

void ab_scaled_t::setValue(double v) {
    v = held(v);
    // An equal value skips the repaint. TAbHSlider::user_set reads Value() afterwards to tell
    // whether anything changed.
    if (v == value_) return;
    value_ = v;
    update();
}

void ab_scaled_t::setScaleSteps(int n) {
    steps_ = n < 1 ? 1 : n;
    update();
}

void ab_scaled_t::setScaleFormat(const QString& f) {
    scale_format_ = f;
    update();
}

QStringList ab_scaled_t::ScaleLabels() const {
    QStringList labels;
    for (double v : scale_marks(from_, to_, steps_)) labels << format_float(scale_format_, v);
    return labels;
}
