// The 2D map's editing rules without a window: kind codes, smoothing and range edits.
#include "maps/map2d_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Truncates each smoothed value toward zero, so the expectations can be whole numbers.
std::array<int, map2d_entries> smoothed(const std::array<long double, map2d_entries>& in) {
    const auto out = smooth_map2d(in);
    std::array<int, map2d_entries> r{};
    for (int i = 0; i < map2d_entries; ++i)
        r[std::size_t(i)] = int(std::trunc(out[std::size_t(i)]));
    return r;
}

}  // namespace

TEST(Map2DKinds, StoredCodesRoundTripAndDrivingKindsReadBackAsTheHandMap) {
    // Kinds 1, 3 and 4 all store code 2, so reading code 2 back can only give corr_map2d.
    const int codes[corr_kind_count] = {0, 2, 1, 2, 2};
    for (int k = 0; k < corr_kind_count; ++k) EXPECT_EQ(stored_code_of_kind(k), codes[k]) << k;
    EXPECT_EQ(kind_of_stored_code(0), corr_single);
    EXPECT_EQ(kind_of_stored_code(2), corr_map2d);
    EXPECT_EQ(kind_of_stored_code(1), corr_map3d);
    // Code 7, which no kind stores, also reads back as corr_map3d, the same as code 1.
    EXPECT_EQ(kind_of_stored_code(7), corr_map3d);
}

TEST(Map2DSmoothing, EqualEntriesStayAndASinglePeakSpreadsWithTruncation) {
    std::array<long double, map2d_entries> flat;
    flat.fill(7);
    for (int v : smoothed(flat)) EXPECT_EQ(v, 7);

    std::array<long double, map2d_entries> peak{};
    peak[5] = 10;
    // The expected values fit weights 1, 1, 2, 1, 1 over an entry and its two neighbours on each
    // side, 6 in all: 2 * 10 / 6 = 3.33 truncates to 3 at the peak, and 10 / 6 = 1.67 truncates to
    // 1 two places to either side.
    const std::array<int, map2d_entries> want = {0, 0, 0, 1, 1, 3, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(smoothed(peak), want);
}

TEST(Map2DSmoothing, TheRowEndsLeaveOutTheWeightsOutsideTheRow) {
    std::array<long double, map2d_entries> end{};
    end[0] = 12;  // (2 * 12) / (2 + 1 + 1) = 6 at the end, 12 / 5 next to it
    const auto out = smooth_map2d(end);
    EXPECT_DOUBLE_EQ(double(out[0]), 6.0);
    EXPECT_DOUBLE_EQ(double(out[1]), 12.0 / 5.0);
    EXPECT_DOUBLE_EQ(double(out[2]), 12.0 / 6.0);
}

TEST(Map2DRange, ColumnsMapToEntriesAndAnAddOfZeroDoesNothing) {
    std::vector<std::array<int, 3>> writes;
    int steps = 0;
    auto write = [&](int e, int v, bool set) { writes.push_back({e, v, set}); };
    // Columns 3 to 5 become entries 4 to 6, and the step callback runs once for each of the three
    // writes.
    EXPECT_TRUE(apply_map2d_range(3, 5, true, 7, write, [&] { ++steps; }));
    EXPECT_EQ(writes, (std::vector<std::array<int, 3>>{{4, 7, 1}, {5, 7, 1}, {6, 7, 1}}));
    EXPECT_EQ(steps, 3);
    writes.clear();
    // Adding 0 over every column writes nothing, returns false, and leaves the step count at 3.
    EXPECT_FALSE(apply_map2d_range(0, 11, false, 0, write, [&] { ++steps; }));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(steps, 3);
}
