#pragma once

#include <vector>

// Where an instrument's value sits on its scale. Kept apart from the widgets so that the
// geometry can be checked without drawing.

// Position of value between from and to, 0..1, held at the ends (0 for an empty range).
double scale_fraction(double from, double to, double value);

// Pixels of a bar of `length` pixels that show value (rounded to the nearest pixel).
int filled_extent(double from, double to, double value, int length);

// Value under position `pos` of a scale that runs `length` pixels from `from` to `to`.
double value_at_position(double from, double to, int pos, int length);

// Angle of a half-dial pointer in degrees: 180 at from (left), 0 at to (right).
double dial_angle(double from, double to, double value);

// Values of the major marks of a scale of `steps` steps: steps + 1 values from `from` to `to`.
std::vector<double> scale_marks(double from, double to, int steps);
