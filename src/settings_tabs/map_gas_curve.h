// The gas-temperature correction as the Advanced tab draws and edits it: five temperature points
// cut the scale into six segments, each with its own correction. Segment k runs from point k - 1
// up to point k; the last one ends 10 degrees above point 5.
#pragma once

#include <array>

#include "platform/points.h"

namespace map_gas {

constexpr int point_count = 5;
constexpr int segment_count = 6;
// The curve's vertices: the start at 0 degrees, the middle of each segment, the right end.
constexpr int curve_vertex_count = 8;
// The plot's correction scale reaches this far beyond the correction limits.
constexpr int scale_margin = 5;

// A point field's limits: at least its number (so points 1-5 can ascend from 1), above the
// previous point, and at most 95 + its number.
constexpr int point_min(int k) {
    return k;
}
constexpr int point_max(int k) {
    return 95 + k;
}

// The world rectangle of the plot: (0, lowest correction - 5) to (point 5 + 10, highest + 5).
rpoint2d_t world_min();
rpoint2d_t world_max();

// The stepped curve in world units (degrees, percent), from the parameter image.
std::array<rpoint2d_t, curve_vertex_count> curve();

// The correction a click at world point (x, y) sets: its segment (1-6) and the percent; segment
// 0 when the click lies outside the plot's world rectangle or on its right edge.
struct click_t {
    int segment = 0;
    int percent = 0;
};
click_t click_at(long double x, long double y);

}  // namespace map_gas
