/*
 * Exercises filter_table_t::apply, a weighted smoothing over a rows-by-columns grid of long
 * doubles. Each output cell is the weighted sum of the input cells under the kernel, divided by
 * the sum of only those weights that fall inside the grid. Two kernels are built, a 1x5 row kernel
 * and a 5x5 map kernel, plus an even-width one.
 */
#include "platform/filter_table.h"

#include <gtest/gtest.h>

namespace {

filter_table_t map2d_kernel() {
    // All five weights start at 1 from the third argument, and the middle is raised to 2, for a
    // total of 6.
    filter_table_t k(1, 5, 1);
    k.weight(0, 2) = 2;
    return k;
}

filter_table_t map3d_kernel() {
    // Outer ring: 16 cells at weight 1. Inner ring: 8 cells at 1+6=7. Centre: 20. That gives a
    // total of 92.
    filter_table_t k(5, 5, 1);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) k.weight(r, c) += 6;
    k.weight(2, 2) = 20;
    return k;
}

TEST(FilterTable, SpreadsASinglePeakOverTheRow) {
    std::vector<long double> src(12, 0), dst;
    src[5] = 12;
    EXPECT_EQ(map2d_kernel().apply(src, 1, 12, dst), 1);
    // The peak gets 12*2/6 = 4, and cells one or two away get 12*1/6 = 2; everything further stays
    // 0.
    const long double expected[12] = {0, 0, 0, 2, 2, 4, 2, 2, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(double(dst[size_t(i)]), double(expected[i]), 1e-12) << i;
}

TEST(FilterTable, NormalisesTheEdgesByTheWeightsInside) {
    std::vector<long double> src = {4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0}, dst;
    map2d_kernel().apply(src, 1, 12, dst);
    // At index 0 only the centre and the two right-hand taps lie inside, so the result is (2*4 + 8
    // + 12) / (2+1+1) = 7.
    EXPECT_NEAR(double(dst[0]), (2 * 4 + 8 + 12) / 4.0, 1e-12);
}

TEST(FilterTable, LeavesASingleCellAlone) {
    for (const filter_table_t& k : {map2d_kernel(), map3d_kernel()}) {
        long double src = 17, dst = 0;
        // With a single cell only the centre weight is inside, so normalising returns the cell
        // unchanged for either kernel.
        k.apply(&src, 1, 1, &dst);
        EXPECT_EQ(dst, 17.0L);
    }
}

TEST(FilterTable, WeighsTheMapNeighbourhood) {
    // 7 rows (engine speed) by 12 columns (injection time), one cell at +20 well inside.
    std::vector<long double> src(84, 0), dst;
    src[3 * 12 + 5] = 20;
    map3d_kernel().apply(src, 7, 12, dst);
    const double total = 16 * 1 + 8 * 7 + 20;  // every weight lies inside the map
    EXPECT_NEAR(double(dst[3 * 12 + 5]), 20.0 * 20 / total, 1e-12);
    // The diagonal neighbour at row 2, column 4 falls in the inner ring, so it carries weight 7.
    EXPECT_NEAR(double(dst[2 * 12 + 4]), 7.0 * 20 / total, 1e-12);
    // Two columns to the right falls in the outer ring, weight 1.
    EXPECT_NEAR(double(dst[3 * 12 + 7]), 1.0 * 20 / total, 1e-12);
    EXPECT_EQ(dst[0], 0.0L);
}

TEST(FilterTable, EvenKernelsReachTowardsLowerIndexes) {
    // A 1x2 kernel has no middle cell; these results show its taps are the cell itself and the one
    // before it.
    filter_table_t k(1, 2, 1);
    std::vector<long double> src = {0, 10, 0}, dst;
    k.apply(src, 1, 3, dst);
    // Cell c averages c - 1 and c.
    EXPECT_NEAR(double(dst[0]), 0, 1e-12);
    EXPECT_NEAR(double(dst[1]), 5, 1e-12);
    EXPECT_NEAR(double(dst[2]), 5, 1e-12);
}

}  // namespace
