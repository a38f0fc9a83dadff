/*
 * Tests plot2d_t, which maps a world rectangle onto a screen rectangle with y pointing up and
 * keeps side-by-side lists of world points and their pixels. The mapping is fixed only by
 * update_scale, so changing the world extent has no effect until that call. A world without width
 * or height makes update_scale fail and leaves the old mapping in place.
 */
#include "plots/plot2d.h"

#include <gtest/gtest.h>

#include <limits>

#include "plot_over.h"

namespace {

// World (0, 0) - (10, 5) on a 200 x 100 area at (20, 10).
plot2d_t worked_plot() {
    // Both axes scale by 20 pixels per unit (200 / 10 and 100 / 5), so x maps to 20 + 20x and y to
    // 10 + 20(5 - y).
    return plot_over({20, 10}, {200, 100}, {0, 0}, {10, 5});
}

struct to_screen_case_t {
    long double x, y;
    QPoint pixel;
};

TEST(Plot2D, MapsTheWorldRectangleOntoTheScreenWithYUp) {
    const plot2d_t plot = worked_plot();
    const to_screen_case_t cases[] = {
        {0, 0, {20, 110}},         {10, 5, {220, 10}},
        {5, 2.5L, {120, 60}},      {-0.005L, 0, {19, 110}},  // 19.9: truncated, not rounded
        {-1.035L, 5.535L, {0, 0}},                           // -0.7 on both axes: toward zero
    };
    for (const to_screen_case_t& c : cases)
        EXPECT_EQ(plot.to_screen(c.x, c.y), c.pixel) << double(c.x) << ", " << double(c.y);
}

TEST(Plot2D, TurnsPixelsBackIntoWorldPoints) {
    const plot2d_t plot = worked_plot();
    rpoint2d_t w;
    for (auto [x, y] : {std::pair{0.0L, 0.0L}, {3.3L, 4.1L}, {9.99L, 0.01L}, {12.0L, -1.0L}}) {
        const QPoint s = plot.to_screen(x, y);
        // from_screen writes into the given point and returns a reference to it.
        EXPECT_EQ(&plot.from_screen(w, s.x(), s.y()), &w);
        // Within one pixel: 0.05 world units across, 0.05 up.
        EXPECT_NEAR(double(w.x()), double(x), 0.05);
        EXPECT_NEAR(double(w.y()), double(y), 0.05);
    }
}

TEST(Plot2D, KeepsItsMappingUntilTheScaleIsUpdated) {
    plot2d_t plot = worked_plot();
    plot.set_world_max({20, 10});
    EXPECT_EQ(plot.to_screen(10, 5), QPoint(220, 10));
    ASSERT_TRUE(plot.update_scale());
    // The new world (0, 0)-(20, 10) gives 10 pixels per unit, so (10, 5) moves to 20 + 100 and 10
    // + 50.
    EXPECT_EQ(plot.to_screen(10, 5), QPoint(120, 60));
}

TEST(Plot2D, KeepsTheLastMappingForAWorldWithoutWidthOrHeight) {
    plot2d_t plot = worked_plot();
    plot.set_world_max({0, 5});  // a blank axis: every breakpoint 0
    EXPECT_FALSE(plot.update_scale());
    plot.set_world_max({10, std::numeric_limits<long double>::quiet_NaN()});
    EXPECT_FALSE(plot.update_scale());
    EXPECT_EQ(plot.to_screen(10, 5), QPoint(220, 10));
    // Far-off or undefined points still give defined pixels.
    const long double inf = std::numeric_limits<long double>::infinity();
    // Infinite coordinates clamp to a billion pixels; -inf in y maps downward, so it also reaches
    // the positive limit. NaN maps to 0.
    EXPECT_EQ(plot.to_screen(inf, -inf), QPoint(1'000'000'000, 1'000'000'000));
    EXPECT_EQ(plot.to_screen(std::numeric_limits<long double>::quiet_NaN(), 0).x(), 0);
}

TEST(Plot2D, KeepsWorldAndScreenPointsSideBySide) {
    plot2d_t plot = worked_plot();
    EXPECT_EQ(plot.resize(3), 3u);
    EXPECT_EQ(plot.set_x(0, 0), 0.0L);
    EXPECT_EQ(plot.set_y(0, 5), 5.0L);
    const rpoint2d_t& p = plot.set_point(1, {5, 2.5L});
    EXPECT_EQ(p, rpoint2d_t(5, 2.5L));
    plot.set_point(2, {10, 0});
    EXPECT_EQ(plot.point(0), rpoint2d_t(0, 5));
    plot.update_screen_points();
    // (0, 5) is the top-left corner (20, 10), (5, 2.5) is the centre, and (10, 0) is the
    // bottom-right corner (220, 110).
    EXPECT_EQ(plot.screen_points(), (std::vector<QPoint>{{20, 10}, {120, 60}, {220, 110}}));
    plot.screen_point(1) = QPoint(1, 2);
    EXPECT_EQ(plot.screen_points()[1], QPoint(1, 2));
}

TEST(Plot2D, GivesAxisLinesAndTickPointsInPixels) {
    const plot2d_t plot = worked_plot();
    const auto lines = plot.axis_lines({0, 0}, {2, 1}, {10, 5});
    EXPECT_EQ(lines[0], QPoint(60, 110));  // vertical through x = 2, from y = 0 ...
    EXPECT_EQ(lines[1], QPoint(60, 10));   // ... to y = 5
    EXPECT_EQ(lines[2], QPoint(20, 90));   // horizontal through y = 1, from x = 0 ...
    EXPECT_EQ(lines[3], QPoint(220, 90));  // ... to x = 10
    // The tick's second point is its base moved by the first offset and the third its base moved
    // by the second: (20 - 5, 60) and (20 - 30, 60 - 6).
    const auto tick = plot.tick_points({0, 2.5L}, QPoint(-5, 0), QPoint(-30, -6));
    EXPECT_EQ(tick[0], QPoint(20, 60));
    EXPECT_EQ(tick[1], QPoint(15, 60));
    EXPECT_EQ(tick[2], QPoint(-10, 54));
}

}  // namespace
