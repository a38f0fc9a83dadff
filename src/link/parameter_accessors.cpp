/*
 * Reads and writes the controller's settings in the parameter image. Each getter decodes a word, a
 * bit field or a map byte into installer units, and each setter converts back. A setter stores
 * into the image and passes the changed index to write_param or to the axis, map or car-word
 * writer. Most setters first compare with the decoded current value and return without storing
 * when nothing changes. Some setters cascade into others: an injector or indicator type loads
 * defaults, and switching turbo, ISP or COI off resets their values. Changing the ignition type
 * re-encodes every rpm value.
 */
#include "link/parameter_accessors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/items.h"
#include "link/parameter_image.h"
#include "link/parameter_tables.h"
#include "link/units.h"

namespace {

namespace pw = param_word;

// One volt is about 833 counts, so a 2.5 V threshold is stored as 2083 after truncation.
constexpr double reserve_counts_per_volt = 833.3333333333334;
// Percent values are stored with 100 added, so -20 % is kept as 80.
constexpr int percent_offset = 100;
// The holding percentage is kept in fifteenths: 40 % is stored as 600.
constexpr int sustain_scale = 15;

// A reference into the image, so the bit helpers modify the word in place.
std::int32_t& word(int i) {
    return parameter_image().param_words[i];
}

std::uint16_t u16(int i) {
    return low16(word(i));
}

std::int16_t s16(int i) {
    // The 16-bit value read as signed: 0xFFF6 gives -10, as the signed temperatures need.
    return static_cast<std::int16_t>(u16(i));
}

void store(int i, std::int32_t value) {
    // The value enters the image before write_param is given its index.
    word(i) = value;
    write_param(i);
}

// ---- change tests ----

// Whole numbers compared as 16-bit numbers.
bool same16(int a, int b) {
    return low16(a) == low16(b);
}

// A change counts when it is larger than the tolerance; a tolerance of 0 takes any difference.
bool changed_beyond(double current, double wanted, double tolerance) {
    // With tolerance 0.05, moving 2.00 to 2.04 stores nothing and moving it to 2.06 stores.
    return std::fabs(wanted - current) > tolerance;
}

// ---- bit fields ----

bool bit(int i, std::uint16_t mask) {
    return (word(i) & mask) != 0;
}

void put_bits(int i, std::uint16_t mask, std::uint32_t bits) {
    // Only the mask's bits change, and bits outside the mask are dropped. With mask 0x00F0 and
    // bits 0x0135, only 0x0030 enters. Nothing is written, so callers call write_param themselves.
    word(i) = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(word(i)) & ~std::uint32_t{mask}) | (bits & mask));
}

void put_bit(int i, std::uint16_t mask, bool on) {
    put_bits(i, mask, on ? mask : 0u);
}

int field(int i, std::uint16_t mask, int shift) {
    // Mask first, then shift: with mask 0x0F00 and shift 8, the word 0x0A35 gives 10.
    return (u16(i) & mask) >> shift;
}

// Stores a flag and writes the word when the stored bit differs.
bool set_flag(int i, std::uint16_t mask, bool on) {
    // Returns the flag asked for whether or not a write was needed.
    if (bit(i, mask) == on) return on;
    put_bit(i, mask, on);
    write_param(i);
    return on;
}

// ---- encodings ----

float ms_of(int i) {
    return ticks_to_ms(u16(i));
}

float signed_ms_of(int i) {
    return signed_ticks_to_ms(word(i));
}

// Injection times: stored as ticks when the change passes the tolerance.
double set_ms(int i, double ms, double tolerance) {
    // The comparison uses the decoded current time, so a value within tolerance keeps its old
    // ticks while the caller still gets the wanted ms back.
    if (!changed_beyond(ms_of(i), ms, tolerance)) return ms;
    store(i, ms_to_ticks(ms));
    return ms;
}

double set_signed_ms(int i, double ms, double tolerance) {
    if (!changed_beyond(signed_ms_of(i), ms, tolerance)) return ms;
    store(i, ms_to_signed_ticks(ms));
    return ms;
}

// Whole numbers kept as they are.
int set_whole(int i, int value) {
    // The 16-bit parts are compared, but the full value is stored.
    if (same16(value, u16(i))) return value;
    store(i, value);
    return value;
}

std::uint16_t rpm_of(int i) {
    return ticks_to_rpm(u16(i));
}

std::int32_t rpm_ticks(std::uint16_t rpm) {
    return low16(rpm_to_ticks(rpm));
}

std::uint16_t set_rpm(int i, std::uint16_t rpm) {
    // Compared as rpm decoded from the stored ticks, not as ticks.
    if (rpm == rpm_of(i)) return rpm;
    store(i, rpm_ticks(rpm));
    return rpm;
}

float bar_of(int i) {
    return counts_to_bar(u16(i));
}

double set_bar(int i, double bar) {
    // Pressures move only by more than 0.02 bar.
    if (!changed_beyond(bar_of(i), bar, 0.02)) return bar;
    store(i, bar_to_counts(bar));
    return bar;
}

const injector_type_defaults_t* current_injector_row() {
    // May be null when the controller type has no row for the injector type; each caller checks.
    return injector_type_defaults(controller_type(), injector_type());
}

std::uint16_t lambda_type_of_probe(int n) {
    return n == 1 ? lambda_probe1_type() : lambda_probe2_type();
}

bool is_reserve_threshold(int n) {
    return n >= 1 && n <= 4;
}

ParameterImage& image() {
    return parameter_image();
}

int correction_of(std::uint8_t stored) {
    // The offset is subtracted in 8 bits and the result read as signed. Stored 80 gives -20, 150
    // gives 50, and 0 gives -100.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(stored - percent_offset));
}

std::uint8_t stored_correction(int percent) {
    return static_cast<std::uint8_t>(percent + percent_offset);
}

// Ignition-period ticks of the engine-speed axis point i (1-6).
std::int32_t& rpm_axis(int i) {
    // Point 1 is axis_points[0].
    return image().axis_points[i - 1];
}
// Injection-time ticks of axis point i (1-11).
std::int32_t& time_axis(int i) {
    // The time points follow the rpm points, so time point 1 sits at index rpm_axis_point_count.
    return image().axis_points[ParameterImage::rpm_axis_point_count + i - 1];
}

constexpr int last_time_point = inj_time_point_count - 1;
constexpr int last_rpm_point = rpm_point_count - 1;

}  // namespace

// ---- vehicle ----

std::uint16_t ignition_system_type() {
    return u16(pw::ignition_system_type);
}

std::uint16_t set_ignition_system_type(std::uint16_t type) {
    // The speeds are read before the type is stored, because the stored ticks are decoded with the
    // old type.
    if (type == ignition_system_type()) return type;
    // The speeds as the installer sees them with the old ignition factor.
    const std::uint16_t gas_rpm = switch_to_gas_rpm();
    const std::uint16_t max_rpm = switch_to_petrol_max_rpm();
    const std::uint16_t filter_rpm = mf_min_rpm();
    std::array<int, ParameterImage::rpm_axis_point_count> axis{};
    for (int i = 1; i <= last_rpm_point; ++i) axis[i - 1] = rpm_point(i);

    // The axis points are re-encoded through set_rpm_point, which stores and writes each one
    // without comparing.
    store(pw::ignition_system_type, type);
    for (int i = 1; i <= last_rpm_point; ++i) {
        set_rpm_point(i, static_cast<std::uint16_t>(axis[i - 1]));
    }
    // These three words are assigned and written unconditionally, so each is re-encoded even where
    // set_rpm's comparison would find it equal.
    word(pw::switch_to_gas_rpm) = rpm_ticks(gas_rpm);
    word(pw::switch_to_petrol_max_rpm) = rpm_ticks(max_rpm);
    word(pw::mf_min_rpm) = rpm_ticks(filter_rpm);
    write_param(pw::switch_to_gas_rpm);
    write_param(pw::switch_to_petrol_max_rpm);
    write_param(pw::mf_min_rpm);
    return type;
}

int rpm_signal() {
    return bit(pw::flags22, word22::rpm_signal_12v) ? 1 : 0;
}
int set_rpm_signal(int level) {
    set_flag(pw::flags22, word22::rpm_signal_12v, level != 0);
    return level;
}

bool turbo() {
    return bit(pw::flags47, word47::turbo);
}

bool set_turbo(bool on) {
    if (turbo() == on) return on;
    // The flag is stored before clamping, because map_correction_max reads turbo().
    put_bit(pw::flags47, word47::turbo, on);
    write_param(pw::flags47);
    if (!on) set_turbo_correction(0);
    // Turning turbo off can lower the correction ceiling, so every stored correction is clamped
    // and rewritten where it changes.
    clamp_all_corrections();
    return on;
}

int turbo_correction() {
    return u16(pw::turbo_correction) - percent_offset;
}
int set_turbo_correction(int value) {
    if (same16(value, turbo_correction())) return value;
    store(pw::turbo_correction, value + percent_offset);
    return value;
}

// ---- gas injectors ----

int injector_type() {
    // Six bits: the low 4 come from flags22 and the high 2 from flags54. Type 35 (0x23) keeps 3 in
    // flags22 and 2 in flags54.
    return field(pw::flags22, word22::injector_type_low, word22::injector_type_shift) |
           field(pw::flags54, word54::injector_type_high, word54::injector_type_shift) << 4;
}

int set_injector_type(int type) {
    if (same16(type, injector_type())) return type;
    put_bits(pw::flags22, word22::injector_type_low,
             static_cast<std::uint32_t>(type & 0x0F) << word22::injector_type_shift);
    put_bits(pw::flags54, word54::injector_type_high,
             static_cast<std::uint32_t>(type >> 4 & 0x03) << word54::injector_type_shift);
    write_param(pw::flags22);
    write_param(pw::flags54);
    // The installer's own type keeps every time as it stands, the maximum injection time included.
    if (type == user_injector_type) return type;
    const bool known_family = is_duro_family() || is_pikar_family();
    if (known_family) {
        // A type the family has no row for loads nothing, like the installer's own type.
        const injector_type_defaults_t* row = injector_type_defaults(controller_type(), type);
        // For the two families, a type without a row returns before the maximum injection time is
        // set.
        if (row == nullptr) return type;
        set_min_injection_open(row->min_opening_ms);
        set_full_injection_open(row->full_opening_ms);
        set_percentage_sustain(row->holding_percent);
        set_injection_delay(row->delay_ms);
    }
    // Reached for a listed row or for a controller outside both families, which loads only this
    // maximum.
    set_max_injection_time(injector_type_max_injection_ms);
    return type;
}

float max_injection_time() {
    return ms_of(pw::max_injection_time);
}
double set_max_injection_time(double ms) {
    return set_ms(pw::max_injection_time, ms, 0);
}
float min_injection_open() {
    return ms_of(pw::min_injection_open);
}
double set_min_injection_open(double ms) {
    return set_ms(pw::min_injection_open, ms, 0);
}
float full_injection_open() {
    return ms_of(pw::full_injection_open);
}
double set_full_injection_open(double ms) {
    return set_ms(pw::full_injection_open, ms, 0);
}

float percentage_sustain() {
    return static_cast<float>(u16(pw::percentage_sustain)) / sustain_scale;
}
double set_percentage_sustain(double percent) {
    // A float read is compared exactly with the double asked for, so any difference in the last
    // bit stores.
    if (percent == percentage_sustain()) return percent;
    // Truncated: 40.07 % gives 601.05 and stores 601.
    store(pw::percentage_sustain, static_cast<std::int32_t>(percent * sustain_scale));
    return percent;
}

float injection_delay() {
    return ms_of(pw::injection_delay);
}
double set_injection_delay(double ms) {
    return set_ms(pw::injection_delay, ms, 0);
}

double injector_type_idle_corr() {
    const auto* row = current_injector_row();
    return row ? row->idle_corr_ms : 0;
}
double nozzle_window_base(int i) {
    const auto* row = current_injector_row();
    // Only indexes 0 and 1 have values; any other index gives 0, as does a missing row.
    return row && (i == 0 || i == 1) ? row->nozzle_window_base[i] : 0;
}
double nozzle_window_offset(int i) {
    const auto* row = current_injector_row();
    return row && (i == 0 || i == 1) ? row->nozzle_window_offset[i] : 0;
}

// ---- lambda probes ----

std::uint16_t lambda_probe1_type() {
    return u16(pw::lambda_probe1_type);
}
std::uint16_t set_lambda_probe1_type(std::uint16_t type) {
    set_whole(pw::lambda_probe1_type, type);
    return type;
}
std::uint16_t lambda_probe2_type() {
    return u16(pw::lambda_probe2_type);
}
std::uint16_t set_lambda_probe2_type(std::uint16_t type) {
    set_whole(pw::lambda_probe2_type, type);
    return type;
}
long double lambda_range_low(int n) {
    return lambda_range(lambda_type_of_probe(n)).low;
}
long double lambda_range_high(int n) {
    return lambda_range(lambda_type_of_probe(n)).high;
}

// ---- reserve indicator ----

std::uint16_t reserve_glass_refreshing() {
    return u16(pw::reserve_glass_refreshing);
}
std::uint16_t set_reserve_glass_refreshing(std::uint16_t period) {
    set_whole(pw::reserve_glass_refreshing, period);
    return period;
}

bool reserve_glass_rising() {
    return bit(pw::flags22, word22::reserve_rising);
}
bool set_reserve_glass_rising(bool rising) {
    return set_flag(pw::flags22, word22::reserve_rising, rising);
}

float reserve_threshold(int n) {
    if (!is_reserve_threshold(n)) return 0;
    // Threshold n sits n-1 words past the first threshold's word.
    return static_cast<float>(u16(pw::reserve_threshold1 + n - 1) * reserve_volts_per_count);
}

double set_reserve_threshold(int n, double volts) {
    // An n outside 1-4 stores nothing and returns the volts unchanged.
    if (!is_reserve_threshold(n) || volts == reserve_threshold(n)) return volts;
    store(pw::reserve_threshold1 + n - 1,
          static_cast<std::int32_t>(volts * reserve_counts_per_volt));
    return volts;
}

int reserve_glass_type() {
    // Four bits: the low 2 come from flags22 and the high 2 from flags54, shifted up by 2.
    return field(pw::flags22, word22::reserve_type_low, word22::reserve_type_shift) |
           field(pw::flags54, word54::reserve_type_high, word54::reserve_type_shift) << 2;
}

int set_reserve_glass_type(int type) {
    if (same16(type, reserve_glass_type())) return type;
    put_bits(pw::flags22, word22::reserve_type_low,
             static_cast<std::uint32_t>(type & 0x03) << word22::reserve_type_shift);
    put_bits(pw::flags54, word54::reserve_type_high,
             static_cast<std::uint32_t>(type >> 2 & 0x03) << word54::reserve_type_shift);
    write_param(pw::flags22);
    write_param(pw::flags54);
    // Only the Duro family loads an indicator's defaults; other controllers keep only the type.
    if (!is_duro_family() || type == user_reserve_glass_type) return type;
    const reserve_glass_defaults_t* row = reserve_glass_defaults(type);
    if (row == nullptr) return type;
    set_reserve_glass_rising(row->rising);
    // Each threshold goes through its setter, so only the ones that differ are written.
    for (int n = 1; n <= 4; ++n) {
        set_reserve_threshold(n, row->thresholds[n - 1]);
    }
    return type;
}

// ---- gas installation ----

bool buzzer() {
    // The stored bit means off, so it is read and written inverted.
    return !bit(pw::flags47, word47::buzzer_off);
}
bool set_buzzer(bool on) {
    set_flag(pw::flags47, word47::buzzer_off, !on);
    return on;
}

int gas_kind() {
    return bit(pw::flags47, word47::cng) ? 1 : 0;
}
int set_gas_kind(int cng) {
    set_flag(pw::flags47, word47::cng, cng != 0);
    return cng;
}

int red_temp_sensor() {
    return bit(pw::flags47, word47::temperature_sensor_k) ? 1 : 0;
}
int set_red_temp_sensor(int kind_k) {
    set_flag(pw::flags47, word47::temperature_sensor_k, kind_k != 0);
    return kind_k;
}

bool red_underpressure() {
    return bit(pw::flags22, word22::underpressure_sensor);
}
bool set_red_underpressure(bool connected) {
    return set_flag(pw::flags22, word22::underpressure_sensor, connected);
}

// ---- switching to gas ----

std::int16_t switch_to_gas_temperature() {
    return s16(pw::switch_to_gas_temperature);
}
int set_switch_to_gas_temperature(int celsius) {
    if (same16(celsius, switch_to_gas_temperature())) return celsius;
    store(pw::switch_to_gas_temperature, celsius);
    return celsius;
}

std::uint16_t switch_to_gas_rpm() {
    return rpm_of(pw::switch_to_gas_rpm);
}
std::uint16_t set_switch_to_gas_rpm(std::uint16_t rpm) {
    return set_rpm(pw::switch_to_gas_rpm, rpm);
}

std::uint16_t switch_to_gas_delay() {
    return u16(pw::switch_to_gas_delay);
}
int set_switch_to_gas_delay(int ms) {
    return set_whole(pw::switch_to_gas_delay, ms);
}

int cylinder_switch_time() {
    return field(pw::flags54, word54::cylinder_switch_time, word54::cylinder_switch_time_shift);
}
int set_cylinder_switch_time(int index) {
    if (same16(index, cylinder_switch_time())) return index;
    put_bits(pw::flags54, word54::cylinder_switch_time,
             static_cast<std::uint32_t>(index) << word54::cylinder_switch_time_shift);
    write_param(pw::flags54);
    return index;
}

// ---- switching back to petrol ----

bool switch_to_petrol_max_rpm_on() {
    return bit(pw::flags22, word22::petrol_above_max_rpm);
}
bool set_switch_to_petrol_max_rpm_on(bool on) {
    return set_flag(pw::flags22, word22::petrol_above_max_rpm, on);
}

std::uint16_t switch_to_petrol_max_rpm() {
    return rpm_of(pw::switch_to_petrol_max_rpm);
}
std::uint16_t set_switch_to_petrol_max_rpm(std::uint16_t rpm) {
    return set_rpm(pw::switch_to_petrol_max_rpm, rpm);
}

bool switch_to_petrol_gas_min_temperature_on() {
    return bit(pw::flags47, word47::petrol_below_min_gas_temperature);
}
bool set_switch_to_petrol_gas_min_temperature_on(bool on) {
    return set_flag(pw::flags47, word47::petrol_below_min_gas_temperature, on);
}

std::int16_t switch_to_petrol_gas_min_temperature() {
    return s16(pw::min_gas_temperature);
}
int set_switch_to_petrol_gas_min_temperature(int celsius) {
    if (same16(celsius, switch_to_petrol_gas_min_temperature())) return celsius;
    store(pw::min_gas_temperature, celsius);
    return celsius;
}

float switch_to_petrol_pressure() {
    return bar_of(pw::switch_to_petrol_pressure);
}
double set_switch_to_petrol_pressure(double bar) {
    return set_bar(pw::switch_to_petrol_pressure, bar);
}
float switch_to_petrol_pressure2() {
    return bar_of(pw::switch_to_petrol_pressure2);
}
double set_switch_to_petrol_pressure2(double bar) {
    return set_bar(pw::switch_to_petrol_pressure2, bar);
}

std::uint16_t switch_to_petrol_delay() {
    return u16(pw::switch_to_petrol_delay);
}
int set_switch_to_petrol_delay(int units) {
    return set_whole(pw::switch_to_petrol_delay, units);
}

float autoadapt_pressure() {
    // The car word holds the counts inverted: a stored 0xFFFF reads as 0 counts.
    return counts_to_bar(0xFFFF - car_data().word(autoadapt_pressure_car_word));
}

double set_autoadapt_pressure(double bar) {
    if (!changed_beyond(autoadapt_pressure(), bar, 0.02)) return bar;
    // Stored inverted; a pressure beyond the sensor's counts keeps the nearest count.
    const std::int32_t counts = std::clamp(bar_to_counts(bar), 0, 0xFFFF);
    car_data().set_word(autoadapt_pressure_car_word, static_cast<std::uint16_t>(0xFFFF - counts));
    write_car_word(autoadapt_pressure_car_word);
    return bar;
}

// ---- corrections of the Advanced tab ----

float idle_inj_time_corr() {
    return signed_ms_of(pw::idle_inj_time_corr);
}
double set_idle_inj_time_corr(double ms) {
    return set_signed_ms(pw::idle_inj_time_corr, ms, 0);
}

float isp_time() {
    return ms_of(pw::isp_time);
}
double set_isp_time(double ms) {
    return set_ms(pw::isp_time, ms, 0.05);
}

bool isp_active() {
    return !bit(pw::switches51, word51::isp_off);
}
bool set_isp_active(bool on) {
    // Returns before anything is stored when the state already matches.
    if (isp_active() == on) return on;
    set_flag(pw::switches51, word51::isp_off, !on);
    // set_isp_time has a 0.05 ms tolerance, so a stored time of 0.05 ms or less is left as it is.
    if (!on) set_isp_time(0);
    return on;
}

bool coi_injector(int n) {
    if (n < 1 || n > 8) return false;
    // Bits 0-7 of switches51 belong to injectors 1-8.
    return bit(pw::switches51, static_cast<std::uint16_t>(1u << (n - 1)));
}
bool set_coi_injector(int n, bool on) {
    if (n < 1 || n > 8) return on;
    return set_flag(pw::switches51, static_cast<std::uint16_t>(1u << (n - 1)), on);
}
std::uint8_t coi_injector_mask() {
    return static_cast<std::uint8_t>(u16(pw::switches51) & word51::coi_injectors);
}

bool coi_active() {
    return !bit(pw::switches51, word51::coi_off);
}
bool set_coi_active(bool on) {
    if (coi_active() == on) return on;
    set_flag(pw::switches51, word51::coi_off, !on);
    // With the 0.1 ms tolerance of set_coi_value, a value of 0.1 ms or less is left as it is.
    if (!on) set_coi_value(0);
    return on;
}

float coi_value() {
    return signed_ms_of(pw::coi_value);
}
double set_coi_value(double ms) {
    return set_signed_ms(pw::coi_value, ms, 0.1);
}

bool mf_active() {
    // Active only when both words carry the flag. The setter stores and writes both, even if only
    // one differed.
    return bit(pw::flags54, word54::mf_on) && bit(pw::flags47, word47::mf_on);
}
bool set_mf_active(bool on) {
    if (mf_active() == on) return on;
    put_bit(pw::flags54, word54::mf_on, on);
    put_bit(pw::flags47, word47::mf_on, on);
    write_param(pw::flags54);
    write_param(pw::flags47);
    return on;
}

float mf_min_inj_time() {
    return ms_of(pw::mf_min_inj_time);
}
double set_mf_min_inj_time(double ms) {
    return set_ms(pw::mf_min_inj_time, ms, 0.1);
}
std::uint16_t mf_min_rpm() {
    return rpm_of(pw::mf_min_rpm);
}
std::uint16_t set_mf_min_rpm(std::uint16_t rpm) {
    return set_rpm(pw::mf_min_rpm, rpm);
}
float mf_dt() {
    return ms_of(pw::mf_dt);
}
double set_mf_dt(double ms) {
    return set_ms(pw::mf_dt, ms, 0.1);
}

// ---- injector heating ----

bool injectors_heating_on() {
    return bit(pw::flags22, word22::heating_on);
}
bool set_injectors_heating_on(bool on) {
    return set_flag(pw::flags22, word22::heating_on, on);
}

int injectors_heating_level() {
    return u16(pw::heating_level);
}

int set_injectors_heating_level(int level) {
    if (same16(level, injectors_heating_level())) return level;
    // The level is stored before the preset, so a level outside 1-4 changes only the level.
    store(pw::heating_level, level);
    struct preset_t {
        int time;
        double impulse_ms;
    };
    static constexpr preset_t presets[] = {{100, 1}, {140, 2}, {200, 3}, {250, 4}};
    if (level >= 1 && level <= 4) {
        // Level 3, for example, sets the time to 200 and the impulse to 3 ms, each through its own
        // setter's comparison.
        set_injectors_heating_time(presets[level - 1].time);
        set_injectors_heating_impulse(presets[level - 1].impulse_ms);
    }
    return level;
}

std::uint16_t injectors_heating_temperature() {
    return u16(pw::heating_temperature);
}
int set_injectors_heating_temperature(int celsius) {
    return set_whole(pw::heating_temperature, celsius);
}
std::uint16_t injectors_heating_time() {
    return u16(pw::heating_time);
}
int set_injectors_heating_time(int time) {
    return set_whole(pw::heating_time, time);
}
float injectors_heating_impulse() {
    return ms_of(pw::heating_impulse);
}
double set_injectors_heating_impulse(double ms) {
    return set_ms(pw::heating_impulse, ms, 0.1);
}

// ---- mixture enrichment ----

int mixt_enrichment_corr_kind() {
    return field(pw::flags47, word47::corr_kind, word47::corr_kind_shift);
}
int set_mixt_enrichment_corr_kind(int kind) {
    if (same16(kind, mixt_enrichment_corr_kind())) return kind;
    put_bits(pw::flags47, word47::corr_kind,
             static_cast<std::uint32_t>(kind) << word47::corr_kind_shift);
    write_param(pw::flags47);
    return kind;
}

bool map_gas_active() {
    return bit(pw::flags47, word47::map_gas_on);
}
bool set_map_gas_active(bool on) {
    return set_flag(pw::flags47, word47::map_gas_on, on);
}

int single_enrichment() {
    return u16(pw::single_enrichment) - percent_offset;
}
int set_single_enrichment(int percent) {
    // Clamped before comparing, so a value past the range is stored as the range's end.
    percent = clamp_correction(percent);
    if (percent == single_enrichment()) return percent;
    store(pw::single_enrichment, percent + percent_offset);
    return percent;
}
int add_single_enrichment(int delta) {
    return set_single_enrichment(single_enrichment() + delta);
}

// ---- axes and maps ----

int map_correction_min() {
    return map_correction_min_percent;
}
int map_correction_max() {
    // Turbo raises the ceiling; the floor stays the same.
    return turbo() ? map_correction_max_turbo_percent : map_correction_max_percent;
}

float inj_time_point(int i) {
    if (i <= 0) return 0;
    // Past the last point, the value is 1.1 times the last point: a last point of 10 ms gives 11
    // ms.
    if (i >= inj_time_point_count) return 1.1f * inj_time_point(last_time_point);
    return ticks_to_ms(low16(time_axis(i)));
}

double set_inj_time_point(int i, double ms) {
    // A move must reach 0.2 ms to store; the negated test also rejects a NaN time.
    if (i < 1 || i > last_time_point || !(std::fabs(ms - inj_time_point(i)) >= 0.2)) return ms;
    time_axis(i) = ms_to_ticks(ms);
    // Indexes in axis_points, after the rpm points.
    write_axis_point(ParameterImage::rpm_axis_point_count + i - 1);
    return ms;
}

int rpm_point(int i) {
    if (i <= 0) return 0;
    // Past the last point, the value is 1.1 times the last point, truncated: 5000 gives 5500.
    if (i >= rpm_point_count) return static_cast<int>(1.1 * rpm_point(last_rpm_point));
    return ticks_to_rpm(low16(rpm_axis(i)));
}

std::uint16_t set_rpm_point(int i, std::uint16_t rpm) {
    // Stores and writes without comparing with the current point.
    if (i < 1 || i > last_rpm_point) return rpm;
    rpm_axis(i) = rpm_ticks(rpm);
    write_axis_point(i - 1);
    return rpm;
}

int map_gas_point(int i) {
    const int last = ParameterImage::map_gas_point_count;
    if (i <= 0) return 0;
    // Past the last segment, the value is the last point plus 10 °C.
    if (i > last) return map_gas_point(last) + 10;
    return image().map_gas_points[i - 1];
}

int set_map_gas_point(int i, int celsius) {
    if (i < 1 || i > ParameterImage::map_gas_point_count) return celsius;
    // One byte on the controller: a value beyond it keeps the nearest one.
    celsius = std::clamp(celsius, 0, 255);
    image().map_gas_points[i - 1] = static_cast<std::uint8_t>(celsius);
    write_map_gas_point(i - 1);
    return celsius;
}

int map2d_value(int i) {
    // Getters clamp the index rather than reject it, so 0 reads entry 1.
    i = std::clamp(i, 1, ParameterImage::map2d_entry_count);
    return correction_of(image().map2d[i - 1]);
}

int set_map2d_value(int i, int percent) {
    percent = clamp_correction(percent);
    // The setters reject an index out of range, but still return the clamped percent.
    if (i < 1 || i > ParameterImage::map2d_entry_count || percent == map2d_value(i)) {
        return percent;
    }
    image().map2d[i - 1] = stored_correction(percent);
    write_map2d_entry(i - 1);
    return percent;
}

int add_map2d_value(int i, int delta) {
    return set_map2d_value(i, map2d_value(i) + delta);
}

int map3d_value(int c, int r) {
    c = std::clamp(c, 1, ParameterImage::map3d_columns);
    r = std::clamp(r, 1, ParameterImage::map3d_rows);
    // map3d_cell is indexed row first.
    return correction_of(image().map3d_cell(r - 1, c - 1));
}

int set_map3d_value(int c, int r, int percent) {
    percent = clamp_correction(percent);
    if (c < 1 || c > ParameterImage::map3d_columns || r < 1 || r > ParameterImage::map3d_rows ||
        percent == map3d_value(c, r)) {
        return percent;
    }
    image().map3d_cell(r - 1, c - 1) = stored_correction(percent);
    write_map3d_cell(c - 1, r - 1);
    return percent;
}

int add_map3d_value(int c, int r, int delta) {
    return set_map3d_value(c, r, map3d_value(c, r) + delta);
}

int map_gas_value(int i) {
    i = std::clamp(i, 1, ParameterImage::map_gas_value_count);
    return correction_of(image().map_gas_values[i - 1]);
}

int set_map_gas_value(int i, int percent) {
    // Gas-temperature values have their own fixed range, which turbo does not change.
    percent = std::clamp(percent, map_gas_value_min, map_gas_value_max);
    if (i < 1 || i > ParameterImage::map_gas_value_count || percent == map_gas_value(i)) {
        return percent;
    }
    image().map_gas_values[i - 1] = stored_correction(percent);
    write_map_gas_value(i - 1);
    return percent;
}

int clamp_correction(int percent) {
    return std::clamp(percent, map_correction_min(), map_correction_max());
}

void clamp_all_corrections() {
    // Every correction is passed back through its setter, which clamps it and writes only the ones
    // that change. The 3D rows are visited with the 2D entry index, and map3d_value clamps that
    // index to its row count.
    set_single_enrichment(single_enrichment());
    for (int r = 1; r <= ParameterImage::map2d_entry_count; ++r) {
        set_map2d_value(r, map2d_value(r));
        for (int c = 1; c <= ParameterImage::map3d_columns; ++c) {
            set_map3d_value(c, r, map3d_value(c, r));
        }
    }
}
