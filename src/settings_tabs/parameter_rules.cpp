/*
 * Converts stored controller settings to the entries and field values the Parameters tab shows,
 * and back, and decides which family controls and "..." buttons appear. Each function reads only
 * its arguments and a few table constants, so the tab uses the same rule to fill a control and to
 * write the user's choice.
 */
#include "settings_tabs/parameter_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "link/parameter_tables.h"

int heating_entry(bool on, int level) {
    return list_entry(on ? level : 0, heating_entry_count);
}

int min_gas_temperature_entry(bool on, int celsius) {
    if (!on) return 0;
    // Entry k means 1 - k degrees, so the inverse is 1 - celsius: -5 degrees gives entry 6 and 0
    // degrees gives entry 1.
    const int entry = 1 - celsius;
    // Entry 0 is the off entry: a switched-on function at 1 degree has no entry of its own.
    return entry >= 1 && entry < min_gas_temperature_entry_count ? entry : -1;
}

min_gas_temperature_t min_gas_temperature_of_entry(int entry) {
    return {entry != 0, 1 - entry};
}

int whole_units(long double value, long double units_per_value) {
    const long double x = value * units_per_value;
    // The slack grows with the magnitude, so a product that comes out as 149.9999999 still counts
    // as 150.
    const long double slack = 1e-9L * std::max(1.0L, std::fabs(x));
    const long double t = std::trunc(x >= 0 ? x + slack : x - slack);
    constexpr long double lo = std::numeric_limits<int>::min();
    constexpr long double hi = std::numeric_limits<int>::max();
    // The negated comparisons also send NaN to the minimum, and out-of-range values saturate
    // instead of overflowing the cast.
    if (!(t >= lo)) return std::numeric_limits<int>::min();
    if (!(t <= hi)) return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

int heating_temperature_for(int switch_to_gas_celsius) {
    return std::max(0, switch_to_gas_celsius - 1);
}

int heating_temperature_limit_for(int switch_to_gas_celsius) {
    return std::max(0, switch_to_gas_celsius);
}

controller_family_t family_of(bool duro, bool pikar) {
    if (duro) return controller_family_t::duro;
    if (pikar) return controller_family_t::pikar;
    return controller_family_t::none;
}

family_controls_t family_controls(controller_family_t family) {
    const bool duro = family == controller_family_t::duro;
    const bool pikar = family == controller_family_t::pikar;
    return {duro, pikar, duro, pikar};
}

bool injector_type_button_visible(controller_family_t family, int injector_type) {
    return family != controller_family_t::none && injector_type == user_injector_type;
}

bool reserve_glass_button_visible(controller_family_t family, int glass_type) {
    return family == controller_family_t::duro && glass_type == user_reserve_glass_type;
}

bool heating_button_visible(int heating_level) {
    return heating_level == heating_user_level;
}

std::array<bool, 5> reserve_lamps(int level) {
    std::array<bool, 5> lit{};
    // Level 3 lights indices 1 and 2 (1/4 and 1/2) and leaves the reserve lamp dark.
    if (level == 1) {
        lit[0] = true;
    } else if (level >= 2 && level <= 5) {
        for (int k = 1; k < level; ++k) lit[k] = true;
    }
    return lit;
}

int reserve_refresh_seconds(std::uint16_t stored) {
    return stored / 100;
}

std::uint16_t reserve_refresh_stored(int seconds) {
    // Clamping to 655 seconds first keeps the product within 16 bits (655 * 100 = 65500), and
    // negative input stores 0.
    return static_cast<std::uint16_t>(std::clamp(seconds, 0, 0xFFFF / 100) * 100);
}
