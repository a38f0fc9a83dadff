// The controller's running state as the last good "V" reply reported it: 32 words, each a
// 16-bit wire value (high byte first) kept in a 32-bit slot, and the values the views show,
// decoded from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct LiveData {
    static constexpr int word_count = 32;
    static constexpr std::size_t reply_size = 3 + 2 * word_count;  // code, words, sum, ';'

    std::array<std::uint32_t, word_count> words{};
};

// What the words hold, by their position in the reply.
namespace live_word {
constexpr int error_injectors = 0;     // injectors concerned by error bits 10 (low byte), 11 (high)
constexpr int injector_test_mask = 3;  // bit n-1 set: gas injector n switched off
constexpr int history_errors = 4;
constexpr int current_errors = 9;
constexpr int lambda1 = 11;
constexpr int lambda2 = 12;
constexpr int gas_pressure = 13;
constexpr int reserve_sensor = 14;
constexpr int on_gas = 15;
constexpr int gas_temperature = 16;
constexpr int reducer_temperature = 17;
constexpr int ignition_period = 18;
constexpr int petrol_time_cylinder1 = 31;
}  // namespace live_word

// The program's one live record.
LiveData& live_data();

// Requests the live record and stores it; a failed reply keeps the old values.
bool read_live_data();

// The highest cylinder (injector) number the record carries.
constexpr int live_cylinder_count = 8;

// The engine runs on gas.
bool on_gas();
// 2 while not on gas; otherwise 1 when gas injector n (1-8) is switched on, 0 when it is off.
// 0 for any n outside 1-8.
int injector_state(int n);
// Injection time of cylinder n (1-8) in ms: petrol, or gas while injector n runs on gas; 0 for a
// cylinder the controller does not drive or n outside 1-8.
double injection_time(int n, bool petrol);
// The reserve sensor's voltage.
double reserve_voltage();
// The tank level 1 (reserve) to 5 (full) from the image's thresholds; 0 while not on gas.
int reserve_level();
// The level 1-5 the reserve voltage gives with these thresholds (t1 the reserve, t4 the 3/4
// threshold), for an indicator whose voltage rises or falls with the level.
int compute_reserve_level(bool rising, double t1, double t2, double t3, double t4);
// Degrees Celsius.
std::int16_t gas_temperature();
std::int16_t reducer_temperature();
// Bar.
long double gas_pressure();
// Volts of lambda probe 1 (n = 1) or probe 2 (any other n).
long double lambda_voltage(int n);
// Engine speed in rpm, 0 when the engine stands still.
std::uint16_t rpm();

// The cells of the correction maps the engine is in now: the engine-speed column 1-7, the
// injection-time row (and 2D entry) 1-12 and the gas-temperature segment 1-6.
int rpm_cell();
int inj_time_cell();
int map_gas_cell();

// The error words and the injector test of the controller: the words as the live record holds
// them (the diagnostics may change them between two polls).
std::uint16_t current_error_word();
std::uint16_t history_error_word();
std::uint16_t injector_test_mask();
// Gas injector n (1-8) is switched on in the injector test mask; false for any other n.
bool gas_injector_on(int n);
// The injector test changed the mask and has not sent it yet.
bool injector_mask_changed();
void set_injector_mask_changed(bool changed);
