// The breakpoints of the correction maps' axes as the installer edits them: the predefined sets
// and the range each point's field may take.
#pragma once

#include <array>

constexpr int rpm_points = 6;
constexpr int time_points = 11;

struct char_point_slot_t {
    std::array<unsigned, rpm_points> rpm{};
    std::array<double, time_points> time{};  // ms
};

// Slots 0-3: the sets for typical engines; slot 4: the points last loaded from the image.
constexpr int char_point_current_slot = 4;
extern std::array<char_point_slot_t, 5> CharPointPresets;

// Neighbouring points differ by at least one step of their field: speeds come in 50 rpm steps,
// times are shown to 0.1 ms.
constexpr int rpm_point_step = 50;
constexpr double time_point_step = 0.1;

// What the controller's 16-bit words can hold for the image's ignition type and injection-time
// prescaler. Beyond these a speed or a time would wrap into a quite different one.
struct axis_limits_t {
    int rpm_min = rpm_point_step;
    int rpm_max = 0;
    double time_min = time_point_step;
    double time_max = 0;
};
axis_limits_t axis_encoding_limits();

// The range of point i (1-based) of an axis of n points so that every point fits and every later
// point can still lie one step above the one before it.
inline double point_max(double axis_max, double step, int i, int n) {
    return axis_max - (n - i) * step;
}
