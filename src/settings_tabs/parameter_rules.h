// The rules of the Parameters tab and its dialogs that need no widget: how a stored setting
// becomes a list entry or a field value and back, which controls a controller family shows, and
// which "..." buttons are offered.
#pragma once

#include <array>
#include <cstdint>

#include "shell/page_controls.h"

// ---- list entries ----

// list_entry (the entry a list shows for a stored index) is every settings page's rule.

// The injector heating list: 0 off, 1-4 the presets, 5 the installer's own.
constexpr int heating_entry_count = 6;
constexpr int heating_user_level = 5;
int heating_entry(bool on, int level);

// The minimum gas temperature list: entry 0 switches the function off, entry k (1-21) stands
// for 1 - k degrees (0 down to -20 degrees).
constexpr int min_gas_temperature_entry_count = 22;
// -1 for a stored temperature the list does not offer while the function is on.
int min_gas_temperature_entry(bool on, int celsius);
struct min_gas_temperature_t {
    bool on;
    int celsius;  // the off entry stores 1
};
min_gas_temperature_t min_gas_temperature_of_entry(int entry);

// ---- numeric fields ----

// Whole units of a field's value times a scale, cut toward zero as the controller counts them
// (1.504 s shown as 1.50 is 1500 ms; 15 ms is 1 unit of 10 ms). A value that is a whole number
// of units but lies a rounding error below it still counts as that number.
int whole_units(long double value, long double units_per_value);

// The heating temperature that follows a new switch-to-gas temperature: one degree below it,
// never below 0 (the controller keeps it unsigned, so -1 would read as 65535).
int heating_temperature_for(int switch_to_gas_celsius);
// The highest heating temperature the heating dialog accepts for a switch-to-gas temperature.
int heating_temperature_limit_for(int switch_to_gas_celsius);

// ---- family and visibility ----

enum class controller_family_t { none, duro, pikar };
controller_family_t family_of(bool duro, bool pikar);

struct family_controls_t {
    bool duro_twins;       // the Duro ignition, injector and glass lists
    bool pikar_twins;      // their Pikar twins
    bool lambda_probes;    // both lambda probe labels and lists
    bool cylinder_switch;  // the time-between-cylinders label and list
};
family_controls_t family_controls(controller_family_t family);

// The "..." buttons: the injector dialog for the installer's own injector type, the glass
// dialog for the installer's own glass on a Duro controller, the heating dialog whenever the
// stored level is the installer's own (even while heating is off).
bool injector_type_button_visible(controller_family_t family, int injector_type);
bool reserve_glass_button_visible(controller_family_t family, int glass_type);
bool heating_button_visible(int heating_level);

// ---- reserve indicator ----

// The lamps lit for a level: reserve, 1/4, 1/2, 3/4, full. Level 1 lights the reserve lamp only;
// levels 2-5 light the quarters up to their own; 0 (and anything else) none.
std::array<bool, 5> reserve_lamps(int level);

// The refresh period shown in whole seconds and the stored value (10 ms units) of a period typed
// in seconds.
int reserve_refresh_seconds(std::uint16_t stored);
std::uint16_t reserve_refresh_stored(int seconds);
