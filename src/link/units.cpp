#include "link/units.h"

#include <cmath>
#include <limits>
#include <span>

#include "link/controller_link.h"
#include "link/parameter_image.h"

namespace {

// Truncates toward zero. Values beyond the 32-bit range saturate and NaN gives 0, so no input
// can make the conversion undefined.
std::int32_t truncate_to_int32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double injection_tick(bool prescaler8) {
    return prescaler8 ? injection_tick_prescaler8 : injection_tick_prescaler64;
}

// How many ignition pulses per turn each ignition-system type gives, per family.
constexpr int duro_pulse_divisors[] = {1, 2, 4, 5, 6, 8, 3};
constexpr int pikar_pulse_divisors[] = {1, 2, 3, 4};

// 0 for an ignition type outside the family's table.
int pulse_divisor(std::int32_t ignition_type, bool duro) {
    const std::span<const int> table = duro ? std::span<const int>(duro_pulse_divisors)
                                            : std::span<const int>(pikar_pulse_divisors);
    if (ignition_type < 0 || static_cast<std::size_t>(ignition_type) >= table.size()) return 0;
    return table[static_cast<std::size_t>(ignition_type)];
}

std::int32_t image_ignition_type() {
    return parameter_image().param_words[21];
}

}  // namespace

float counts_to_bar(double counts) {
    return static_cast<float>((counts * 0.00122 + 0.202) * 0.7441583568983479);
}

long double counts_to_bar_precise(long double counts) {
    return (counts * 0.00122L + 0.202L) * 0.7441583568983479L;
}

std::int32_t bar_to_counts(double bar) {
    return truncate_to_int32((bar * 1.3438 - 0.202) * 819.672131147541);
}

float ticks_to_ms(std::int64_t ticks, bool prescaler8) {
    return static_cast<float>(static_cast<double>(ticks) * injection_tick(prescaler8) * 1000);
}

std::int32_t ms_to_ticks(double ms, bool prescaler8) {
    return truncate_to_int32(ms / injection_tick(prescaler8) * 0.001);
}

bool injection_prescaler8() {
    return (parameter_image().param_words[22] & 0x1000) != 0;
}

float ticks_to_ms(std::int64_t ticks) {
    return ticks_to_ms(ticks, injection_prescaler8());
}

std::int32_t ms_to_ticks(double ms) {
    return ms_to_ticks(ms, injection_prescaler8());
}

float signed_ticks_to_ms(std::int32_t word) {
    return ticks_to_ms(static_cast<std::int16_t>(word & 0xFFFF));
}

std::int32_t ms_to_signed_ticks(double ms) {
    return ms_to_ticks(ms);
}

std::uint16_t ticks_to_rpm(std::uint16_t ticks, std::int32_t ignition_type, bool duro) {
    if (ticks >= engine_stopped_ticks) return 0;
    const int divisor = pulse_divisor(ignition_type, duro);
    if (divisor == 0) return 0;
    double period = ticks * ignition_tick;
    if (period == 0) period = 1e-7;
    const double rpm = 120 / period * (1.0 / divisor);
    // Very short periods give speeds beyond 16 bits: show the highest speed instead of a
    // wrapped one.
    const std::int32_t whole = truncate_to_int32(rpm);
    if (whole >= fastest_engine_rpm) return fastest_engine_rpm;
    return static_cast<std::uint16_t>(whole / 50 * 50);
}

std::int32_t rpm_to_period_ticks(std::uint16_t rpm, std::int32_t ignition_type, bool duro) {
    int stepped = rpm / 50 * 50;
    if (stepped == 0) stepped = 1;
    const int divisor = pulse_divisor(ignition_type, duro);
    if (divisor == 0) return 0;
    return truncate_to_int32(1 / ((stepped / 60.0) * divisor * 0.5 * ignition_tick));
}

std::int32_t rpm_to_ticks(std::uint16_t rpm, std::int32_t ignition_type, bool duro) {
    const std::int32_t ticks = rpm_to_period_ticks(rpm, ignition_type, duro);
    // A period beyond 16 bits would wrap on the controller into a much higher speed; the
    // slowest speed it can show is what the installer gets instead.
    return ticks > slowest_engine_ticks ? slowest_engine_ticks : ticks;
}

std::uint16_t ticks_to_rpm(std::uint16_t ticks) {
    return ticks_to_rpm(ticks, image_ignition_type(), is_duro_family());
}

std::int32_t rpm_to_ticks(std::uint16_t rpm) {
    return rpm_to_ticks(rpm, image_ignition_type(), is_duro_family());
}
