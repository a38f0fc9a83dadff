/*
 * Decodes the controller's live record into the readings the views show. read_live_data fills the
 * 32 words from a "V" reply. Every reading takes the low 16 bits of one word and converts it with
 * the unit helpers. The map cells compare the live values with the axis and segment points of the
 * parameter image. The injector-mask-changed flag lives here apart from the record, and only its
 * setter changes it.
 */
#include "link/live_data.h"

#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/line_use.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "link/units.h"

namespace {

std::uint16_t live_word_value(int k) {
    return static_cast<std::uint16_t>(live_data().words[k] & 0xFFFF);
}

bool is_cylinder(int n) {
    return n >= 1 && n <= live_cylinder_count;
}

// Cylinders 1-6 lie backwards from the end of their block; 7 and 8 have places of their own.
int petrol_time_word(int n) {
    // Petrol times: cylinder 1 is word 31, 6 is word 26, 7 is word 8 and 8 is word 7.
    return n <= 6 ? 32 - n : 15 - n;
}
int gas_time_word(int n) {
    // Gas times: cylinder 1 is word 25, 6 is word 20, 7 is word 6 and 8 is word 5.
    return n <= 6 ? 26 - n : 13 - n;
}

// How many of the points lie below the value, searched as the controller does: the position of
// the first point not below it. For ascending points that is the count of points below.
template <class Points, class Value>
int first_not_below(const Points& points, Value value) {
    int i = 0;
    for (; i < static_cast<int>(points.size()); ++i) {
        if (!(points[i] < value)) break;
    }
    return i;
}

bool& mask_changed_flag() {
    static bool changed = false;
    return changed;
}

}  // namespace

LiveData& live_data() {
    static LiveData record;
    return record;
}

bool read_live_data() {
    // A turn that already had a failed read sends nothing and keeps the old record.
    if (turn_leaves()) return false;
    send_live_request();
    if (!check_reply(LiveData::reply_size, 'V')) return false;
    const std::uint8_t* reply = com_port().rx_buffer();
    for (int k = 0; k < LiveData::word_count; ++k) {
        // reply[0] holds the reply code, so word k is built from bytes 1+2k (high) and 2+2k (low).
        live_data().words[k] = static_cast<std::uint32_t>(reply[1 + 2 * k] << 8 | reply[2 + 2 * k]);
    }
    return true;
}

bool on_gas() {
    return live_word_value(live_word::on_gas) != 0;
}

int injector_state(int n) {
    if (!is_cylinder(n)) return 0;
    // Off gas every cylinder reports 2, whatever the test mask holds.
    if (!on_gas()) return 2;
    return gas_injector_on(n) ? 1 : 0;
}

double injection_time(int n, bool petrol) {
    if (!is_cylinder(n) || n > injector_count()) return 0;
    if (petrol) return ticks_to_ms(live_word_value(petrol_time_word(n)));
    // Gas time is reported only while the injector state is 1, so it is 0 off gas and for a
    // switched-off injector.
    return injector_state(n) == 1 ? ticks_to_ms(live_word_value(gas_time_word(n))) : 0;
}

double reserve_voltage() {
    return live_word_value(live_word::reserve_sensor) * reserve_volts_per_count;
}

int reserve_level() {
    if (!on_gas()) return 0;
    return compute_reserve_level(reserve_glass_rising(), reserve_threshold(1), reserve_threshold(2),
                                 reserve_threshold(3), reserve_threshold(4));
}

int compute_reserve_level(bool rising, double t1, double t2, double t3, double t4) {
    const double v = reserve_voltage();
    const double thresholds[] = {t1, t2, t3, t4};
    int level = 1;
    for (double t : thresholds) {
        // With rising set, thresholds 1, 2, 3 and 4 and 2.5 V, the loop passes 1 and 2 and stops
        // at 3, giving level 3. A voltage past all four thresholds gives 5.
        if (rising ? v < t : v > t) return level;
        ++level;
    }
    return level;
}

std::int16_t gas_temperature() {
    return static_cast<std::int16_t>(live_word_value(live_word::gas_temperature));
}

std::int16_t reducer_temperature() {
    return static_cast<std::int16_t>(live_word_value(live_word::reducer_temperature));
}

long double gas_pressure() {
    return counts_to_bar_precise(live_word_value(live_word::gas_pressure));
}

long double lambda_voltage(int n) {
    const int k = n == 1 ? live_word::lambda1 : live_word::lambda2;
    // A 12-bit count scaled to 5 V: 4095 gives 5 V and 2048 about 2.5 V.
    return live_word_value(k) * 5.0L / 4095.0L;
}

std::uint16_t rpm() {
    return ticks_to_rpm(live_word_value(live_word::ignition_period));
}

int rpm_cell() {
    const std::uint16_t r = rpm();
    const auto& axis = parameter_image().axis_points;
    for (int i = 0; i < ParameterImage::rpm_axis_point_count; ++i) {
        // Each axis point is converted from ticks to rpm before the comparison. A speed at or
        // above every point gives one past the point count.
        if (r < ticks_to_rpm(static_cast<std::uint16_t>(axis[i] & 0xFFFF))) return i + 1;
    }
    return ParameterImage::rpm_axis_point_count + 1;
}

int inj_time_cell() {
    const auto& axis = parameter_image().axis_points;
    std::array<std::int32_t,
               ParameterImage::axis_point_count - ParameterImage::rpm_axis_point_count>
        points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The injection-time points follow the rpm points in axis_points. They are compared in
        // ticks with cylinder 1's raw petrol time, so no conversion to ms is needed.
        points[i] = axis[ParameterImage::rpm_axis_point_count + i];
    }
    const std::int32_t ticks = live_word_value(live_word::petrol_time_cylinder1);
    return first_not_below(points, ticks) + 1;
}

int map_gas_cell() {
    std::array<int, ParameterImage::map_gas_point_count> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = parameter_image().map_gas_points[i];
    }
    // The signed temperature is compared in °C with the byte-wide segment points. The +1 makes the
    // segments 1-based.
    return first_not_below(points, int{gas_temperature()}) + 1;
}

std::uint16_t current_error_word() {
    return live_word_value(live_word::current_errors);
}

std::uint16_t history_error_word() {
    return live_word_value(live_word::history_errors);
}

std::uint16_t injector_test_mask() {
    return live_word_value(live_word::injector_test_mask);
}

bool gas_injector_on(int n) {
    if (!is_cylinder(n)) return false;
    // A clear bit means switched on. For n = 3, a mask of 0x0004 reads as off.
    return (injector_test_mask() & (1u << (n - 1))) == 0;
}

bool injector_mask_changed() {
    return mask_changed_flag();
}

void set_injector_mask_changed(bool changed) {
    mask_changed_flag() = changed;
}
