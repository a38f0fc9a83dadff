/*
 * Turns values into positions and angles on a scale and back, with plain arithmetic and no
 * drawing. scale_fraction is the clamped base that filled_extent and dial_angle build on.
 */
#include "platform/instrument_scale.h"

#include <cmath>

double scale_fraction(double from, double to, double value) {
    // Equal bounds and a NaN value both give 0, so callers never divide by zero.
    if (!(to != from) || std::isnan(value)) return 0;
    const double f = (value - from) / (to - from);
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

int filled_extent(double from, double to, double value, int length) {
    // lround rounds halves away from zero: with range 0..100, value 50 and length 7, 3.5 becomes
    // 4.
    return int(std::lround(scale_fraction(from, to, value) * length));
}

double value_at_position(double from, double to, int pos, int length) {
    if (length <= 0) return from;
    double f = double(pos) / length;
    f = f < 0 ? 0 : (f > 1 ? 1 : f);
    return from + f * (to - from);
}

double dial_angle(double from, double to, double value) {
    return 180.0 * (1.0 - scale_fraction(from, to, value));
}

std::vector<double> scale_marks(double from, double to, int steps) {
    std::vector<double> marks;
    if (steps < 1) steps = 1;
    // Multiplying before dividing gives exact ends: 0..10 in 4 steps gives 0, 2.5, 5, 7.5, 10.
    for (int i = 0; i <= steps; ++i) marks.push_back(from + (to - from) * i / steps);
    return marks;
}
