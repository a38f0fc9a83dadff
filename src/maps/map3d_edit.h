// The 3D map's block edits without any window: which cells a rectangle (or its edges) covers,
// the rings of a gradient, and the 5 x 5 smoothing.
#pragma once

#include <array>
#include <vector>

constexpr int map3d_columns_count = 7;  // engine-speed columns
constexpr int map3d_rows_count = 12;    // injection-time rows
constexpr int map3d_cell_count = map3d_columns_count * map3d_rows_count;

struct map3d_rect_t {
    int left, right, top, bottom;  // grid columns and rows; cells are 1-7 x 1-12
};

struct map3d_cell_t {
    int column, row;
    friend bool operator==(const map3d_cell_t&, const map3d_cell_t&) = default;
};

// The cells of r inside the grid, column by column, top to bottom; with edges_only, only those on
// one of r's four edges (r is compared unclipped, so a ring reaching outside the grid keeps only
// its cells inside).
std::vector<map3d_cell_t> map3d_block(const map3d_rect_t& r, bool edges_only);

// One step of a gradient: add `value` over `rect` (or its edges).
struct gradient_step_t {
    map3d_rect_t rect;
    int value;
    bool edges_only;
};
// The selection gets v, the ring around it v / 2, the next ring v / 4, ... while the halved value
// is not 0 (halving toward zero).
std::vector<gradient_step_t> map3d_gradient(const map3d_rect_t& selection, int v);
// The number of cells the gradient's bounding rectangle covers inside the grid, as the progress
// counts them.
int map3d_gradient_cells(const map3d_rect_t& selection, int v);

// The 84 cells column by column (column 1 rows 1-12, then column 2, ...) smoothed by the kernel
// 1 1 1 1 1 / 1 7 7 7 1 / 1 7 20 7 1 / 1 7 7 7 1 / 1 1 1 1 1, each cell the weighted mean of the
// kernel cells inside the map.
std::array<long double, map3d_cell_count> smooth_map3d(
    const std::array<long double, map3d_cell_count>& cells);
