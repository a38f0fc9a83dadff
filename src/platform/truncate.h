#pragma once

#include <cmath>
#include <concepts>
#include <limits>

// Truncates toward zero into an integer type. Values beyond the type's range saturate and NaN
// gives 0, so a degenerate computation (a division by a vanishing span, an unsolvable fit) ends
// in a defined, if useless, whole number instead of undefined behaviour.
template <std::integral I, std::floating_point F>
inline I trunc_to(F value) {
    if (std::isnan(value)) return 0;
    // Converting the limits to F may round the maximum up; comparing with >= keeps the cast
    // below inside the range either way, and the minimum (0 or a power of two) is exact.
    constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
    constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());
    if (value <= lo) return std::numeric_limits<I>::min();
    if (value >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// A pixel coordinate, truncated toward zero. Far-off points are held at a billion pixels, well
// inside the int range, so that adding a tick length or half a marker cannot overflow.
inline int trunc_to_pixel(long double value) {
    constexpr int limit = 1'000'000'000;
    if (!(value > -limit)) return std::isnan(value) ? 0 : -limit;
    if (!(value < limit)) return limit;
    // Through double: converting a long double to int makes the x87 unit switch its rounding
    // mode twice, which costs more than the rest of a projection. Where the double rounds up
    // (or down) onto the next whole number, step back to the truncated one.
    int i = static_cast<int>(static_cast<double>(value));
    if (value >= 0 && i > value) --i;
    if (value < 0 && i < value) ++i;
    return i;
}
