// Every setting of the parameter image in the units the views show. A getter decodes the stored
// word; a setter compares the new value with the stored one, encodes and stores it, and writes
// the changed item to the controller at once (setters read no reply and do not ask whether a
// controller is connected). Setters return the value they were given, clamped where the
// setting clamps. Positions of axis points and map cells count from 1, as the views do.
#pragma once

#include <cstdint>

// ---- vehicle ----
// Index into the family's table of ignition systems. Changing it re-encodes every engine speed
// of the image for the new ignition factor, so the speeds the installer sees stay the same.
std::uint16_t ignition_system_type();
std::uint16_t set_ignition_system_type(std::uint16_t type);
// 0: a 5 V engine-speed signal, 1: 12 V.
int rpm_signal();
int set_rpm_signal(int level);
// Switching the turbo off also zeroes the turbo correction; every map correction is then
// clamped to the new limits.
bool turbo();
bool set_turbo(bool on);
int turbo_correction();
int set_turbo_correction(int value);

// ---- gas injectors (milliseconds unless said otherwise) ----
// 0-63. Every type but the installer's own loads its default injector settings.
int injector_type();
int set_injector_type(int type);
float max_injection_time();
double set_max_injection_time(double ms);
float min_injection_open();
double set_min_injection_open(double ms);
float full_injection_open();
double set_full_injection_open(double ms);
// Holding current, percent.
float percentage_sustain();
double set_percentage_sustain(double percent);
float injection_delay();
double set_injection_delay(double ms);
// The current injector type's table values (0 for a type without a row).
double injector_type_idle_corr();
double nozzle_window_base(int i);    // i = 0 or 1
double nozzle_window_offset(int i);  // i = 0 or 1

// ---- lambda probes ----
std::uint16_t lambda_probe1_type();
std::uint16_t set_lambda_probe1_type(std::uint16_t type);
std::uint16_t lambda_probe2_type();
std::uint16_t set_lambda_probe2_type(std::uint16_t type);
// The voltage range of probe 1's type (n = 1) or probe 2's (any other n).
long double lambda_range_low(int n);
long double lambda_range_high(int n);

// ---- reserve indicator ----
// 10 ms units.
std::uint16_t reserve_glass_refreshing();
std::uint16_t set_reserve_glass_refreshing(std::uint16_t period);
bool reserve_glass_rising();
bool set_reserve_glass_rising(bool rising);
// Threshold n (1 reserve, 2 1/4, 3 1/2, 4 3/4) in volts; 0 and no write for another n.
float reserve_threshold(int n);
double set_reserve_threshold(int n, double volts);
// 0-15. On the Duro family every type but the installer's own loads its direction and
// thresholds.
int reserve_glass_type();
int set_reserve_glass_type(int type);

// ---- gas installation ----
bool buzzer();
bool set_buzzer(bool on);
// 0 LPG, 1 CNG.
int gas_kind();
int set_gas_kind(int cng);
// Reducer temperature sensor: 0 "S", 1 "K".
int red_temp_sensor();
int set_red_temp_sensor(int kind_k);
bool red_underpressure();
bool set_red_underpressure(bool connected);

// ---- switching to gas ----
std::int16_t switch_to_gas_temperature();  // degrees Celsius
int set_switch_to_gas_temperature(int celsius);
std::uint16_t switch_to_gas_rpm();
std::uint16_t set_switch_to_gas_rpm(std::uint16_t rpm);
std::uint16_t switch_to_gas_delay();  // ms
int set_switch_to_gas_delay(int ms);
// Index 0-7 into 0, 0.2, 0.5, 1, 2, 3, 4 and 5 seconds.
int cylinder_switch_time();
int set_cylinder_switch_time(int index);

// ---- switching back to petrol ----
bool switch_to_petrol_max_rpm_on();
bool set_switch_to_petrol_max_rpm_on(bool on);
std::uint16_t switch_to_petrol_max_rpm();
std::uint16_t set_switch_to_petrol_max_rpm(std::uint16_t rpm);
bool switch_to_petrol_gas_min_temperature_on();
bool set_switch_to_petrol_gas_min_temperature_on(bool on);
std::int16_t switch_to_petrol_gas_min_temperature();
int set_switch_to_petrol_gas_min_temperature(int celsius);
float switch_to_petrol_pressure();  // bar
double set_switch_to_petrol_pressure(double bar);
float switch_to_petrol_pressure2();  // bar
double set_switch_to_petrol_pressure2(double bar);
std::uint16_t switch_to_petrol_delay();  // 10 ms units
int set_switch_to_petrol_delay(int units);
// The gas pressure the autoadaptation recorded (kept in the car data), bar.
float autoadapt_pressure();
double set_autoadapt_pressure(double bar);

// ---- corrections of the Advanced tab ----
float idle_inj_time_corr();
double set_idle_inj_time_corr(double ms);
// ISP: filtering of extra injections. Switching it off also zeroes its time.
float isp_time();
double set_isp_time(double ms);
bool isp_active();
bool set_isp_active(bool on);
// COI: correction per injector (n = 1-8). Switching it off also zeroes its value.
bool coi_injector(int n);
bool set_coi_injector(int n, bool on);
std::uint8_t coi_injector_mask();
bool coi_active();
bool set_coi_active(bool on);
float coi_value();
double set_coi_value(double ms);
// MF: minimum-injection filter.
bool mf_active();
bool set_mf_active(bool on);
float mf_min_inj_time();
double set_mf_min_inj_time(double ms);
std::uint16_t mf_min_rpm();
std::uint16_t set_mf_min_rpm(std::uint16_t rpm);
float mf_dt();
double set_mf_dt(double ms);

// ---- injector heating ----
bool injectors_heating_on();
bool set_injectors_heating_on(bool on);
// 0 off, 1-4 presets (which also set time and impulse), 5 the installer's own.
int injectors_heating_level();
int set_injectors_heating_level(int level);
std::uint16_t injectors_heating_temperature();
int set_injectors_heating_temperature(int celsius);
std::uint16_t injectors_heating_time();
int set_injectors_heating_time(int time);
float injectors_heating_impulse();
double set_injectors_heating_impulse(double ms);

// ---- mixture enrichment ----
// As the controller stores it: 0 one value, 1 3D map, 2 2D map (3 is possible as well).
int mixt_enrichment_corr_kind();
int set_mixt_enrichment_corr_kind(int kind);
bool map_gas_active();
bool set_map_gas_active(bool on);
// Percent, clamped to the correction limits.
int single_enrichment();
int set_single_enrichment(int percent);
int add_single_enrichment(int delta);

// ---- axes and maps ----
constexpr int inj_time_point_count = 12;  // with point 0; = 2D entries = 3D rows
constexpr int rpm_point_count = 7;        // with point 0; = 3D columns
constexpr int map_correction_min_percent = -25;
constexpr int map_correction_max_percent = 50;
constexpr int map_correction_max_turbo_percent = 90;
constexpr int map_gas_value_min = -25;
constexpr int map_gas_value_max = 25;
int map_correction_min();
int map_correction_max();  // higher for a turbocharged engine

// Injection-time point i in ms: 0 for i = 0, points 1-11, beyond them 1.1 x point 11. The
// setter takes points 1-11 and writes only a change of 0.2 ms or more.
float inj_time_point(int i);
double set_inj_time_point(int i, double ms);
// Engine-speed point i in rpm: 0 for i = 0, points 1-6, beyond them 1.1 x point 6. The setter
// takes points 1-6 and always writes.
int rpm_point(int i);
std::uint16_t set_rpm_point(int i, std::uint16_t rpm);
// Gas-temperature point i in degrees: 0 for i = 0, points 1-5, beyond them point 5 + 10. The
// setter takes points 1-5 (0-255 degrees) and always writes.
int map_gas_point(int i);
int set_map_gas_point(int i, int celsius);

// Corrections in percent; positions out of range read the nearest cell and are not written.
int map2d_value(int i);  // 1-12
int set_map2d_value(int i, int percent);
int add_map2d_value(int i, int delta);
int map3d_value(int c, int r);  // column 1-7, row 1-12
int set_map3d_value(int c, int r, int percent);
int add_map3d_value(int c, int r, int delta);
int map_gas_value(int i);  // 1-6
int set_map_gas_value(int i, int percent);

int clamp_correction(int percent);
// Clamps the single value, then each 2D entry and the 3D cells of its row, through the setters.
void clamp_all_corrections();
