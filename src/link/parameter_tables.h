// The fixed tables behind some settings: the default settings of each injector type, the
// thresholds of each reserve-indicator type and the voltage range of each lambda-probe type.
// A type the controller reports but the tables do not know has no row: nothing is loaded for it.
#pragma once

#include <cstdint>

struct injector_type_defaults_t {
    double min_opening_ms;
    double full_opening_ms;
    double holding_percent;
    double delay_ms;
    double idle_corr_ms;
    double nozzle_window_base[2];
    double nozzle_window_offset[2];
};

// The installer's own injector: its row is never loaded into the parameters.
constexpr int user_injector_type = 1;
// The installer's own reserve indicator: its thresholds are never loaded.
constexpr int user_reserve_glass_type = 3;
// The maximum gas injection time every injector type sets.
constexpr double injector_type_max_injection_ms = 35;

// The row of an injector type for the family of controller_type; nullptr when the family has no
// such type (or the type byte names neither family).
const injector_type_defaults_t* injector_type_defaults(std::uint8_t controller_type, int type);

struct reserve_glass_defaults_t {
    bool rising;
    double thresholds[4];  // volts: reserve, 1/4, 1/2, 3/4
};

// The defaults of a reserve-indicator type (they exist for the Duro family only); nullptr for
// the installer's own type and for types without a row.
const reserve_glass_defaults_t* reserve_glass_defaults(int type);

struct lambda_range_t {
    long double low;
    long double high;
};

// The voltage range of a lambda-probe type; a type without a row shows the 0-1 V range.
lambda_range_t lambda_range(int type);
