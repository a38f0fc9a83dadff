#include "settings_tabs/map_gas_curve.h"

#include <algorithm>
#include <cmath>

#include "link/parameter_accessors.h"

namespace map_gas {

rpoint2d_t world_min() {
    return {static_cast<long double>(map_gas_point(0)), map_gas_value_min - scale_margin};
}

rpoint2d_t world_max() {
    return {static_cast<long double>(map_gas_point(curve_vertex_count)),
            map_gas_value_max + scale_margin};
}

std::array<rpoint2d_t, curve_vertex_count> curve() {
    std::array<rpoint2d_t, curve_vertex_count> out;
    // Flat over the start of segment 1, through the middle of each segment at its correction,
    // flat again up to the right end.
    out[0] = {static_cast<long double>(map_gas_point(0)),
              static_cast<long double>(map_gas_value(0))};
    for (int i = 1; i <= segment_count; ++i) {
        const int middle = (map_gas_point(i - 1) + map_gas_point(i)) / 2;
        out[static_cast<std::size_t>(i)] = {static_cast<long double>(middle),
                                            static_cast<long double>(map_gas_value(i))};
    }
    out[curve_vertex_count - 1] = {static_cast<long double>(map_gas_point(segment_count)),
                                   static_cast<long double>(map_gas_value(segment_count))};
    return out;
}

click_t click_at(long double x, long double y) {
    const rpoint2d_t lo = world_min();
    const rpoint2d_t hi = world_max();
    if (!(x >= lo.x() && x <= hi.x() && y >= lo.y() && y <= hi.y())) return {};
    int segment = curve_vertex_count;
    for (int i = 1; i < curve_vertex_count; ++i) {
        if (x < map_gas_point(i)) {
            segment = i;
            break;
        }
    }
    // Exactly on the right edge there is no segment to set.
    if (segment > segment_count) return {};
    const int percent =
        std::clamp(static_cast<int>(std::trunc(y)), map_gas_value_min, map_gas_value_max);
    return {segment, percent};
}

}  // namespace map_gas
