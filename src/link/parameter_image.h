// The program's copy of the controller's settings, in the block order the controller transfers
// them and parameter files store them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace image_detail {
template <std::size_t N>
constexpr std::array<std::uint8_t, N> filled(std::uint8_t value) {
    std::array<std::uint8_t, N> a{};
    a.fill(value);
    return a;
}
}  // namespace image_detail

struct ParameterImage {
    static constexpr int param_word_count = 64;
    static constexpr int extra_word_count = 16;
    static constexpr int axis_point_count = 17;  // 6 engine-speed, then 11 injection-time points
    static constexpr int rpm_axis_point_count = 6;
    static constexpr int map3d_rows = 12;    // injection-time points
    static constexpr int map3d_columns = 7;  // engine-speed points
    static constexpr int map3d_cell_count = map3d_rows * map3d_columns;
    static constexpr int map2d_entry_count = 12;
    static constexpr int map_gas_value_count = 6;
    static constexpr int map_gas_point_count = 5;

    // Word 0 holds this once the controller has been set up.
    static constexpr std::int32_t image_marker = 0xAAAA;

    // Each a 16-bit controller word; a setter of a signed quantity may keep a negative number,
    // and only the low 16 bits travel.
    std::array<std::int32_t, param_word_count> param_words{};
    std::array<std::uint16_t, extra_word_count> extra_words{};
    // Ignition-period ticks (points 0-5) and injection-time ticks (points 6-16).
    std::array<std::int32_t, axis_point_count> axis_points{};
    // Cell (row r, column c) at r * 7 + c; correction percent + 100.
    std::array<std::uint8_t, map3d_cell_count> map3d = image_detail::filled<map3d_cell_count>(115);
    std::array<std::uint8_t, map2d_entry_count> map2d =
        image_detail::filled<map2d_entry_count>(115);
    std::array<std::uint8_t, map_gas_value_count> map_gas_values =
        image_detail::filled<map_gas_value_count>(100);
    // Whole degrees Celsius.
    std::array<std::uint8_t, map_gas_point_count> map_gas_points{0, 15, 30, 40, 50};

    std::uint8_t& map3d_cell(int row, int column) { return map3d[row * map3d_columns + column]; }
    std::uint8_t map3d_cell(int row, int column) const {
        return map3d[row * map3d_columns + column];
    }
};

// The program's one parameter image.
ParameterImage& parameter_image();

// What the parameter words hold. Words not named here mean nothing to the program; they are
// read, written and filed like the others.
namespace param_word {
constexpr int marker = 0;
constexpr int single_enrichment = 1;  // percent + 100
constexpr int min_injection_open = 2;
constexpr int idle_inj_time_corr = 3;         // signed
constexpr int switch_to_gas_temperature = 5;  // signed
constexpr int percentage_sustain = 6;         // percent x 15
constexpr int full_injection_open = 7;
constexpr int max_injection_time = 8;
constexpr int turbo_correction = 12;  // value + 100
constexpr int injection_delay = 13;
constexpr int switch_to_gas_rpm = 14;
constexpr int switch_to_gas_delay = 16;        // ms
constexpr int switch_to_petrol_pressure = 18;  // sensor counts
constexpr int switch_to_petrol_delay = 20;     // 10 ms units
constexpr int ignition_system_type = 21;
constexpr int flags22 = 22;
constexpr int switch_to_petrol_pressure2 = 24;
constexpr int reserve_threshold1 = 30;        // thresholds 1-4 in words 30-33, volts / 0.0012
constexpr int reserve_glass_refreshing = 34;  // 10 ms units
constexpr int work_time_first = 35;           // words 35-38 never come from a file
constexpr int work_time_last = 38;
constexpr int heating_temperature = 41;
constexpr int heating_time = 42;
constexpr int heating_impulse = 43;
constexpr int switch_to_petrol_max_rpm = 44;
constexpr int flags47 = 47;
constexpr int min_gas_temperature = 49;  // signed
constexpr int isp_time = 50;
constexpr int switches51 = 51;
constexpr int coi_value = 52;  // signed
constexpr int flags54 = 54;
constexpr int lambda_probe1_type = 55;
constexpr int lambda_probe2_type = 56;
constexpr int heating_level = 57;
constexpr int mf_dt = 59;
constexpr int mf_min_rpm = 60;
constexpr int mf_min_inj_time = 61;
}  // namespace param_word

// The bit fields of words 22, 47, 51 and 54.
namespace word22 {
constexpr std::uint16_t injector_type_low = 0x00F0;  // injector type bits 0-3
constexpr int injector_type_shift = 4;
constexpr std::uint16_t reserve_type_low = 0x0300;  // reserve-indicator type bits 0-1
constexpr int reserve_type_shift = 8;
constexpr std::uint16_t reserve_rising = 0x0400;
constexpr std::uint16_t rpm_signal_12v = 0x0800;
constexpr std::uint16_t prescaler8 = 0x1000;  // reported by the controller, set by nobody
constexpr std::uint16_t heating_on = 0x2000;
constexpr std::uint16_t petrol_above_max_rpm = 0x4000;
constexpr std::uint16_t underpressure_sensor = 0x8000;
}  // namespace word22

namespace word47 {
constexpr std::uint16_t petrol_below_min_gas_temperature = 0x0002;
constexpr std::uint16_t corr_kind = 0x000C;  // 0 one value, 1 3D map, 2 2D map
constexpr int corr_kind_shift = 2;
constexpr std::uint16_t buzzer_off = 0x0010;
constexpr std::uint16_t mf_on = 0x0020;  // together with word 54's
constexpr std::uint16_t map_gas_on = 0x0040;
constexpr std::uint16_t temperature_sensor_k = 0x2000;
constexpr std::uint16_t turbo = 0x4000;
constexpr std::uint16_t cng = 0x8000;
}  // namespace word47

namespace word51 {
constexpr std::uint16_t coi_injectors = 0x00FF;  // bit n-1: injector n
constexpr std::uint16_t coi_off = 0x0100;
constexpr std::uint16_t isp_off = 0x0200;
}  // namespace word51

namespace word54 {
constexpr std::uint16_t mf_on = 0x0008;  // together with word 47's
constexpr std::uint16_t cylinder_switch_time = 0x0070;
constexpr int cylinder_switch_time_shift = 4;
constexpr std::uint16_t unused_bit8 = 0x0100;
constexpr std::uint16_t injector_type_high = 0x3000;  // injector type bits 4-5
constexpr int injector_type_shift = 12;
constexpr std::uint16_t reserve_type_high = 0xC000;  // reserve-indicator type bits 2-3
constexpr int reserve_type_shift = 14;
}  // namespace word54

// The car-data word that keeps the gas pressure the autoadaptation recorded.
constexpr int autoadapt_pressure_car_word = 60;

// Back to the defaults shown while no controller is connected: the maps at +15 %, the switching
// settings, the axis breakpoints and the connection state (link, fuel mode, error words, the
// injector test flag, the controller type back to the preset family), then every registered
// model hook. Other words, the extra words, the gas-temperature block and the rest of the car
// data keep their values. Nothing is sent to the controller.
void reset_controller_model();
