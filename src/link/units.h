// The controller's clock and the unit conversions every view uses: injection times are timer
// ticks, engine speeds are ignition periods in ticks, pressures are sensor counts.
#pragma once

#include <cstdint>

constexpr double controller_crystal_hz = 7372800.0;
constexpr double timer_clock_hz = controller_crystal_hz * 8 * 0.25;  // 14,745,600 Hz
constexpr double injection_tick_prescaler64 = 64 / timer_clock_hz;   // 4.3403 us
constexpr double injection_tick_prescaler8 = 8 / timer_clock_hz;     // 0.54253 us
constexpr double ignition_tick = 64 / timer_clock_hz;  // whatever the injection prescaler
constexpr double lambda_volts_per_count = 5.0 / 4095.0;
constexpr double reserve_volts_per_count = 0.0012;

// The low 16 bits of a stored word, as the controller keeps it.
constexpr std::uint16_t low16(std::int32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// An ignition period at or above this many ticks means the engine stands still.
constexpr std::uint16_t engine_stopped_ticks = 65500;
// The longest ignition period that still reads back as a speed.
constexpr std::uint16_t slowest_engine_ticks = engine_stopped_ticks - 1;
// The highest speed an ignition period can show (a multiple of the 50 rpm step).
constexpr std::uint16_t fastest_engine_rpm = 65500;

// Gas-pressure sensor counts <-> bar.
float counts_to_bar(double counts);
// The same in extended precision, for the live gas pressure.
long double counts_to_bar_precise(long double counts);
std::int32_t bar_to_counts(double bar);

// Injection-time ticks <-> milliseconds, with the prescaler given (8 or 64).
float ticks_to_ms(std::int64_t ticks, bool prescaler8);
std::int32_t ms_to_ticks(double ms, bool prescaler8);
// The same, for the injection-time prescaler the controller reports (word 22 bit 12).
float ticks_to_ms(std::int64_t ticks);
std::int32_t ms_to_ticks(double ms);
// Signed quantities are the low 16 bits of the stored value taken as a signed number.
float signed_ticks_to_ms(std::int32_t word);
std::int32_t ms_to_signed_ticks(double ms);

// Ignition period ticks <-> rpm for an ignition-system type (word 21) of the Duro or the Pikar
// family. Speeds come in steps of 50 rpm; an unknown ignition type gives 0 both ways.
std::uint16_t ticks_to_rpm(std::uint16_t ticks, std::int32_t ignition_type, bool duro);
std::int32_t rpm_to_ticks(std::uint16_t rpm, std::int32_t ignition_type, bool duro);
// The period before that clamp to what 16 bits can show as a speed: 0 rpm counts as 1 rpm.
std::int32_t rpm_to_period_ticks(std::uint16_t rpm, std::int32_t ignition_type, bool duro);
// The same, for the ignition type in the image and the family of the controller.
std::uint16_t ticks_to_rpm(std::uint16_t ticks);
std::int32_t rpm_to_ticks(std::uint16_t rpm);

// The injection-time prescaler bit of the image (word 22 bit 12).
bool injection_prescaler8();
