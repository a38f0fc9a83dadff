// The 3D view's arithmetic without a window: colours, z ticks, the axis row, the grid it takes
// from the map, the angle and drag arithmetic, the display density and a degenerate map.
#include "maps/plot3d_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr long double plot3d_degree = std::numbers::pi_v<long double> / 180;

TColor jet_rgb(int red, int green, int blue) {
    return TColor(std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16);
}

// As map3d_value reads it: positions beyond the map read the nearest cell.
int numbered_cell(int c, int r) {
    return 100 * std::clamp(c, 1, 7) + std::clamp(r, 1, 12);
}

plot3d_axes_t stepped_axes() {
    plot3d_axes_t a;
    for (int i = 0; i <= 11; ++i) a.inj_time[std::size_t(i)] = i;
    a.inj_time[12] = a.inj_time[13] = 1.1L * 11;
    for (int i = 0; i <= 6; ++i) a.rpm[std::size_t(i)] = 1000 * i + (i > 0 ? 25 : 0);
    a.rpm[7] = a.rpm[8] = 6025 * 11 / 10;
    return a;
}

}  // namespace

TEST(Plot3DColours, FollowTheJetRampAndRepeatItsEnds) {
    const struct {
        int k;
        TColor colour;
    } cases[] = {
        {0, jet_rgb(0, 0, 143)},    {1, jet_rgb(0, 0, 143)},    {8, jet_rgb(0, 0, 255)},
        {9, jet_rgb(0, 16, 255)},   {24, jet_rgb(0, 255, 255)}, {25, jet_rgb(16, 255, 239)},
        {40, jet_rgb(255, 255, 0)}, {41, jet_rgb(255, 239, 0)}, {56, jet_rgb(255, 0, 0)},
        {57, jet_rgb(239, 0, 0)},   {64, jet_rgb(128, 0, 0)},   {65, jet_rgb(128, 0, 0)},
        {66, jet_rgb(128, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(plot3d_colour(c.k).value, c.colour.value) << c.k;
}

TEST(Plot3DColours, MapTheColourRangeOntoEntries1To65AndHoldEverythingElseInTheTable) {
    const struct {
        long double height, zmin, zmax;
        int entry;
    } cases[] = {
        {-25, -25, 50, 1},    {50, -25, 50, 65},
        {12.5L, -25, 50, 33}, {-40, -25, 50, 1},  // below the range
        {90, -25, 50, 66},                        // above it
        {15, 15, 15, 1},                          // a range without width
        {15, 16, 14, 1},                          // an upside-down range
        {NAN, -25, 50, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plot3d_colour_index(c.height, c.zmin, c.zmax), c.entry) << double(c.height);
}

TEST(Plot3DAxes, StepZTicksByATenthOfTheBoxAndEndAtTheColourRangesTop) {
    using ticks = std::vector<long double>;
    EXPECT_EQ(plot3d_z_ticks(-25, 50, 14, 16), (ticks{14, 16}));
    EXPECT_EQ(plot3d_z_ticks(-25, 50, -25, 50), (ticks{-25, -18, -11, -4, 3, 10, 17, 24, 31, 50}));
    // A box under 20 high steps by 1.
    EXPECT_EQ(plot3d_z_ticks(0, 15, 0, 4), (ticks{0, 1, 2, 4}));
    EXPECT_EQ(plot3d_z_ticks(10, 10, 3, 3), (ticks{3, 3}));
}

TEST(Plot3DAxes, PickTheirRowByTheAzimuthsWholeDegrees) {
    const struct {
        long double degrees;
        int row;
    } cases[] = {{0, 0},      {44.9L, 0}, {45, 1},     {134, 2}, {180, 4},
                 {314.9L, 6}, {315, 7},   {359.9L, 7}, {-1, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(plot3d_axis_row(c.degrees * plot3d_degree), c.row) << double(c.degrees);
    EXPECT_DOUBLE_EQ(double(plot3d_zoom(18000)), 1);
    EXPECT_DOUBLE_EQ(double(plot3d_zoom(4000)), 4.5);
}

TEST(Plot3DGrid, PutsEachCellAtItsIntervalMiddleAndRepeatsTheEdgeCells) {
    aprox_funct_t grid;
    build_plot3d_grid(grid, stepped_axes(), numbered_cell);
    ASSERT_EQ(grid.x_points.size(), 14u);
    ASSERT_EQ(grid.y_points.size(), 9u);
    ASSERT_EQ(grid.values.size(), 126u);
    EXPECT_DOUBLE_EQ(double(grid.x_points[0]), 0);
    EXPECT_DOUBLE_EQ(double(grid.x_points[1]), 0.5);
    EXPECT_DOUBLE_EQ(double(grid.x_points[12]), (11 + 12.1) / 2);
    EXPECT_DOUBLE_EQ(double(grid.x_points[13]), 12.1);
    // Engine speeds are halved as whole numbers: (1025 + 2025) / 2 = 1525, (0 + 1025) / 2 = 512.
    EXPECT_DOUBLE_EQ(double(grid.y_points[1]), 512);
    EXPECT_DOUBLE_EQ(double(grid.y_points[2]), 1525);
    EXPECT_DOUBLE_EQ(double(grid.y_points[8]), 6627);
    // Value at (x line j, y line i) is cell (column i, row j), x running fastest.
    auto at = [&](int j, int i) { return int(grid.values[std::size_t(i * 14 + j)]); };
    EXPECT_EQ(at(0, 0), 101);
    EXPECT_EQ(at(1, 0), 101);
    EXPECT_EQ(at(5, 3), 305);
    EXPECT_EQ(at(13, 8), 712);
    EXPECT_EQ(at(12, 7), 712);
    // The surface there is the cell's value.
    grid.update_size();
    EXPECT_DOUBLE_EQ(double(grid.value_at(grid.x_points[5], grid.y_points[3])), 305);
}

TEST(Plot3DGrid, ABlankControllersAxesGiveAFiniteSurfaceInsteadOfDividingByZero) {
    // Every axis point 0 (a blank controller or file), and one axis with repeated points out of
    // order: the grid's intervals have no width.
    plot3d_axes_t blank;
    plot3d_axes_t repeated = stepped_axes();
    repeated.inj_time[3] = repeated.inj_time[4] = repeated.inj_time[5] = 2;
    repeated.rpm[2] = repeated.rpm[3] = 500;
    for (const plot3d_axes_t& axes : {blank, repeated}) {
        aprox_funct_t grid;
        build_plot3d_grid(grid, axes, [](int, int) { return 15; });
        for (long double x : {0.0L, 1.75L, 2.0L, 3.0L})
            for (long double y : {0.0L, 500.0L, 700.0L})
                EXPECT_NEAR(double(grid.value_at(x, y)), 15, 1e-9) << double(x) << " " << double(y);

        surf_3d_render_t r;
        r.set_up_initial_view({3780, 3780});
        r.screen_size = {300, 200};
        r.box_max = {grid.x_points.back(), grid.y_points.back(), 50};
        r.update_view();
        r.build_mesh();
        r.sample_grid(grid);
        for (const auto& w : r.world_points()) ASSERT_NEAR(double(w.z), 15, 1e-9);
    }
}

TEST(Plot3DView, WrapsAnglesIntoOneTurnAndTurnsOneDegreePerDraggedPixel) {
    const struct {
        long double degrees, wrapped;
    } cases[] = {{45, 45}, {360, 0}, {-90, 270}, {725, 5}, {-360, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(double(wrap_angle(c.degrees * plot3d_degree) / plot3d_degree),
                    double(c.wrapped), 1e-9)
            << double(c.degrees);

    long double azimuth = 5 * plot3d_degree, polar = 45 * plot3d_degree;
    // Right by 10 and down by 3 pixels: the azimuth drops by 10 degrees (through 0), the polar
    // angle by 3.
    drag_rotation(azimuth, polar, {100, 100}, {110, 103});
    EXPECT_EQ(radians_to_whole_degrees(azimuth), 355);
    EXPECT_EQ(radians_to_whole_degrees(polar), 42);
    EXPECT_GE(azimuth, 0);
    EXPECT_LT(azimuth, 2 * std::numbers::pi_v<long double>);
}

TEST(Plot3DView, TakesTheDisplayDensityFromTheScreenOr96DpiWithoutAPhysicalSize) {
    const struct {
        QSize pixels;
        QSizeF mm;
        long double x, y;
    } cases[] = {
        {{1920, 1080}, {480, 270}, 4000, 4000},
        {{1920, 1080}, {0, 0}, 3780, 3780},
        {{1920, 1080}, {480, -1}, 4000, 3780},
        {{}, {}, 3780, 3780},
    };
    for (const auto& c : cases) {
        const rpoint2d_t d = display_pixels_per_metre(c.pixels, c.mm);
        EXPECT_DOUBLE_EQ(double(d.x()), double(c.x));
        EXPECT_DOUBLE_EQ(double(d.y()), double(c.y));
    }
}
