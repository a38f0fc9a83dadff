/*
 * Computes the 3D map's block edits without writing anything. map3d_block lists the in-grid cells
 * of a rectangle or its ring, and map3d_gradient turns a value into the selection step plus
 * halving rings. map3d_gradient_cells sizes the gradient's progress, and smooth_map3d filters the
 * column-major cell array. The tab applies what these return.
 */
#include "maps/map3d_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/filter_table.h"

std::vector<map3d_cell_t> map3d_block(const map3d_rect_t& r, bool edges_only) {
    std::vector<map3d_cell_t> cells;
    for (int c = std::max(r.left, 1); c <= r.right && c <= map3d_columns_count; ++c) {
        for (int row = std::max(r.top, 1); row <= r.bottom && row <= map3d_rows_count; ++row) {
            // Edges are tested against the unclipped rectangle, so a ring with left 0 contributes
            // no left edge inside the grid.
            const bool edge = c == r.left || c == r.right || row == r.top || row == r.bottom;
            if (edges_only && !edge) continue;
            cells.push_back({c, row});
        }
    }
    return cells;
}

std::vector<gradient_step_t> map3d_gradient(const map3d_rect_t& selection, int v) {
    std::vector<gradient_step_t> steps;
    if (v == 0) return steps;
    steps.push_back({selection, v, false});
    map3d_rect_t r = selection;
    // v = 10 yields 10 on the selection, then rings of 5, 2 and 1, each one cell wider per side.
    while ((v /= 2) != 0) {
        r = {r.left - 1, r.right + 1, r.top - 1, r.bottom + 1};
        steps.push_back({r, v, true});
    }
    return steps;
}

int map3d_gradient_cells(const map3d_rect_t& s, int v) {
    if (v == 0) return 0;
    // m is the ring count: v = 10 gives trunc(3.32) = 3, matching the three rings above.
    const int m = int(std::trunc(std::log2(std::abs(v))));
    const int columns = std::min(s.right + m, map3d_columns_count) - std::max(s.left - m, 1) + 1;
    const int rows = std::min(s.bottom + m, map3d_rows_count) - std::max(s.top - m, 1) + 1;
    return columns * rows;
}

std::array<long double, map3d_cell_count> smooth_map3d(
    const std::array<long double, map3d_cell_count>& cells) {
    filter_table_t kernel(5, 5, 1.0L);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) kernel.weight(i, j) += 6;
    kernel.weight(2, 2) = 20;
    std::array<long double, map3d_cell_count> out{};
    // Read as 7 rows (the speed columns) of 12 (the time rows).
    kernel.apply(cells.data(), map3d_columns_count, map3d_rows_count, out.data());
    return out;
}
