// The 3D map's block edits: rectangles and their edges, gradient rings and the 5 x 5 smoothing.
#include "maps/map3d_edit.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// What a gradient adds to each cell, by (column, row).
std::map<std::pair<int, int>, int> gradient_sums(const map3d_rect_t& sel, int v) {
    std::map<std::pair<int, int>, int> sums;
    for (const gradient_step_t& s : map3d_gradient(sel, v))
        for (const map3d_cell_t& c : map3d_block(s.rect, s.edges_only))
            sums[{c.column, c.row}] += s.value;
    return sums;
}

std::size_t index(int c, int r) {
    return std::size_t((c - 1) * map3d_rows_count + r - 1);
}

}  // namespace

TEST(Map3DBlock, CoversTheRectangleColumnByColumnAndItsEdgesOnlyWhenAsked) {
    const auto all = map3d_block({2, 4, 3, 5}, false);
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), (map3d_cell_t{2, 3}));
    EXPECT_EQ(all[1], (map3d_cell_t{2, 4}));
    EXPECT_EQ(all.back(), (map3d_cell_t{4, 5}));
    const auto ring = map3d_block({2, 4, 3, 5}, true);
    EXPECT_EQ(ring.size(), 8u);
    for (const auto& c : ring) EXPECT_FALSE(c.column == 3 && c.row == 4);
    // A ring reaching past the corner keeps its cells inside the grid only.
    const auto corner = map3d_block({0, 2, 0, 2}, true);
    EXPECT_EQ(corner, (std::vector<map3d_cell_t>{{1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(map3d_block({1, 7, 1, 12}, false).size(), 84u);
}

TEST(Map3DGradient, HalvesTheValueRingByRing) {
    const auto sums = gradient_sums({4, 4, 6, 6}, 7);
    EXPECT_EQ(sums.at({4, 6}), 7);
    for (auto [c, r] : {std::pair{3, 5}, {5, 7}, {4, 5}, {3, 7}}) EXPECT_EQ(sums.at({c, r}), 3);
    for (auto [c, r] : {std::pair{2, 4}, {6, 8}, {4, 4}, {2, 6}}) EXPECT_EQ(sums.at({c, r}), 1);
    EXPECT_EQ(sums.size(), 25u);
    EXPECT_EQ(map3d_gradient_cells({4, 4, 6, 6}, 7), 25);

    // -1 halves to 0 at once: only the selection changes.
    const auto minus = gradient_sums({2, 3, 2, 3}, -1);
    EXPECT_EQ(minus.size(), 4u);
    for (const auto& [cell, v] : minus) EXPECT_EQ(v, -1);
    // -9 rings -4, -2, -1 (halving toward zero).
    std::vector<int> values;
    for (const auto& s : map3d_gradient({4, 4, 6, 6}, -9)) values.push_back(s.value);
    EXPECT_EQ(values, (std::vector<int>{-9, -4, -2, -1}));
}

TEST(Map3DGradient, AtTheCornerSkipsRingCellsOutsideAndCountsTheClippedBox) {
    const auto sums = gradient_sums({1, 1, 1, 1}, 4);
    EXPECT_EQ(sums.at({1, 1}), 4);
    EXPECT_EQ(sums.at({2, 2}), 2);
    EXPECT_EQ(sums.at({3, 3}), 1);
    EXPECT_EQ(sums.size(), 9u);
    EXPECT_EQ(map3d_gradient_cells({1, 1, 1, 1}, 4), 9);
    EXPECT_EQ(map3d_gradient_cells({7, 7, 12, 12}, 4), 9);
}

TEST(Map3DSmooth, SpreadsOneCellWithWeights20_7_1NormalisedInsideTheMap) {
    std::array<long double, map3d_cell_count> cells{};
    cells[index(4, 6)] = 20;
    auto out = smooth_map3d(cells);
    // Inside the map the kernel's full weight is 20 + 8 x 7 + 16 = 92.
    EXPECT_EQ(int(out[index(4, 6)]), 4);  // 400 / 92
    EXPECT_EQ(int(out[index(3, 5)]), 1);  // 140 / 92
    EXPECT_EQ(int(out[index(2, 4)]), 0);  // 20 / 92
    EXPECT_EQ(int(out[index(4, 9)]), 0);  // beyond the kernel
    // At the corner fewer weights remain: 20 + 3 x 7 + 5 x 1 = 46.
    cells = {};
    cells[index(1, 1)] = 46;
    out = smooth_map3d(cells);
    EXPECT_EQ(int(out[index(1, 1)]), 20);
    // A map of one value stays as it is.
    cells.fill(-7);
    out = smooth_map3d(cells);
    for (long double v : out) EXPECT_NEAR(double(v), -7.0, 1e-12);
}
