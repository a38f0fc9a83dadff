// The requests each item write puts on the line, as [code, p1, p2, p3], so tests can spell out
// the exact traffic a setter or a transfer must cause.
#pragma once

#include <cstdint>
#include <vector>

#include "link/items.h"
#include "link/parameter_image.h"
#include "support/pty_pair.h"

namespace expected {

using test_support::bytes_t;
using requests_t = std::vector<bytes_t>;

inline std::uint8_t hi(int v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline std::uint8_t lo(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}
inline std::uint8_t b(int v) {
    return static_cast<std::uint8_t>(v);
}

inline requests_t param(int i, int value) {
    return {
        {'K', b(i), 0, 0}, {'E', b(i), hi(value), lo(value)}, {'D', b(i), hi(value), lo(value)}};
}
inline requests_t axis(int i, int value) {
    return {
        {']', b(i), hi(value), lo(value)}, {'>', b(i), 0, 0}, {'_', b(i), hi(value), lo(value)}};
}
inline requests_t map2d(int e, int stored) {
    return {{'!', b(e), b(e), b(stored)}, {'4', b(e), 0, 0}, {'7', b(e), 0, b(stored)}};
}
// Cell (column c, row r) and the pair of rows it shares a store slot with.
inline requests_t map3d(int c, int r, int stored, int even_row_value, int odd_row_value) {
    const int slot = map3d_word_slot(c, r);
    return {{'F', b(r), b(c), b(stored)},
            {'>', b(slot), 0, 0},
            {'_', b(slot), b(even_row_value), b(odd_row_value)}};
}
inline requests_t gas_value(int e, int stored) {
    const int slot = map_gas_value_table_slot(e);
    return {{'^', b(e), b(e), b(stored)}, {'4', b(slot), 0, 0}, {'7', b(slot), 0, b(stored)}};
}
inline requests_t gas_point(int e, int stored) {
    const int slot = map_gas_point_table_slot(e);
    return {{'%', b(e), b(e), b(stored)}, {'4', b(slot), 0, 0}, {'7', b(slot), 0, b(stored)}};
}
// Car words up to 60 go low byte first.
inline requests_t car_word(int i, int value) {
    return {{'M', b(i), 0, 0}, {'U', b(i), lo(value), hi(value)}};
}

inline requests_t operator+(requests_t a, const requests_t& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The whole-image write of `image` up to the set-up marker: every item in the order the
// transfer sends them.
inline requests_t every_item_but_the_marker(const ParameterImage& image) {
    requests_t r;
    for (int i = 63; i >= 1; --i) r = r + param(i, image.param_words[i]);
    for (int i = 0; i < 16; ++i) {
        const int slot = extra_word_table_slot(i);
        const int v = image.extra_words[i];
        r = r + requests_t{
                    {'Q', b(i), hi(v), lo(v)}, {'4', b(slot), 0, 0}, {'7', b(slot), hi(v), lo(v)}};
    }
    for (int e = 0; e < 12; ++e) r = r + map2d(e, image.map2d[e]);
    for (int c = 0; c < 7; ++c) {
        for (int row = 0; row < 12; ++row) {
            const int even = row - row % 2;
            r = r + map3d(c, row, image.map3d_cell(row, c), image.map3d_cell(even, c),
                          image.map3d_cell(even + 1, c));
        }
    }
    for (int i = 0; i < 17; ++i) r = r + axis(i, image.axis_points[i]);
    for (int e = 0; e < 6; ++e) r = r + gas_value(e, image.map_gas_values[e]);
    for (int e = 0; e < 5; ++e) r = r + gas_point(e, image.map_gas_points[e]);
    return r;
}

}  // namespace expected
