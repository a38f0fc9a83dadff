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
