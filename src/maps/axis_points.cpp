#include "maps/axis_points.h"

#include <cmath>
#include <cstdint>

#include "link/controller_link.h"
#include "link/parameter_image.h"
#include "link/units.h"

std::array<char_point_slot_t, 5> CharPointPresets = {{
    {{1000, 2000, 3000, 4000, 5000, 6000}, {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18}},
    {{1000, 2000, 3000, 4000, 5000, 6000}, {1.5, 2, 3, 5, 7, 10, 14, 18, 22, 25, 30}},
    {{1000, 1500, 2500, 3000, 4000, 5000}, {1.5, 2, 3, 4.5, 6, 8, 10, 15, 18, 22, 25}},
    {{1000, 2500, 5000, 6500, 7500, 9000}, {1.5, 2, 3, 4, 6, 8, 11, 13, 16, 18, 20}},
    {},
}};

axis_limits_t axis_encoding_limits() {
    axis_limits_t l;
    // The slowest speed whose ignition period still fits: slower ones are stored as this one.
    const std::int32_t ignition_type = parameter_image().param_words[21];
    while (l.rpm_min < fastest_engine_rpm &&
           rpm_to_period_ticks(static_cast<std::uint16_t>(l.rpm_min), ignition_type,
                               is_duro_family()) > slowest_engine_ticks)
        l.rpm_min += rpm_point_step;
    l.rpm_max = fastest_engine_rpm;
    // The longest time 16 bits of ticks hold, down to the field's tenths.
    l.time_max = std::floor(ticks_to_ms(0xFFFF) * 10.0 + 1e-6) / 10.0;
    while (l.time_max > 0 && ms_to_ticks(l.time_max) > 0xFFFF) l.time_max -= time_point_step;
    return l;
}
