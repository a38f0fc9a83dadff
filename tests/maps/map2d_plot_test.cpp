// The Map 2D plot's world points, its click mapping and the pictures of its edge states.
#include "maps/map2d_plot.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"

namespace {

// An axis of 1 ms steps: point i = i ms, points 12 and 13 = 1.1 x point 11.
map2d_plot_input_t input() {
    map2d_plot_input_t in;
    for (int i = 0; i <= 11; ++i) in.axis[std::size_t(i)] = i;
    in.axis[12] = in.axis[13] = 1.1L * 11;
    for (int i = 0; i < 12; ++i) in.entries[std::size_t(i)] = i * 2;
    place_map2d_plot(in, QSize(600, 300));
    return in;
}

int count_colour(const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == rgb;
    return n;
}

QImage paint(const map2d_plot_input_t& in, mapping_data_t& data) {
    QImage image(600, 300, QImage::Format_RGB32);
    plot2d_t map, measure;
    {
        TCanvas canvas(&image);
        paint_map2d_plot(canvas, image.size(), in, data, map, measure);
        canvas.release();
    }
    return image;
}

}  // namespace

TEST(Map2DPlot, MapCornersSitAtIntervalMiddlesAndAxisPointsOnTheLinesBetween) {
    const map2d_plot_input_t in = input();
    plot2d_t map, measure;
    ASSERT_TRUE(scale_map2d_plots(in, map, measure));
    std::array<long double, 14> proposals{};
    proposals[3] = 9;
    set_map2d_points(in, proposals, map);
    EXPECT_DOUBLE_EQ(double(map.point(5).x()), 2.5);  // entry 3: 2 to 3 ms
    EXPECT_DOUBLE_EQ(double(map.point(5).y()), 4);
    EXPECT_DOUBLE_EQ(double(map.point(6).x()), 3);  // between entries 3 and 4
    EXPECT_DOUBLE_EQ(double(map.point(6).y()), 5);
    EXPECT_DOUBLE_EQ(double(map.point(24).x()), 12.1);
    EXPECT_DOUBLE_EQ(double(map.point(24).y()), 22);
    EXPECT_DOUBLE_EQ(double(map.point(28).y()), 9);
    // World to pixel: the plot area's corners.
    EXPECT_EQ(map.to_screen(0, 55), QPoint(int(in.left), int(in.top)));
    EXPECT_EQ(map.to_screen(12.1L, -30), QPoint(int(in.left + in.width), int(in.top + in.height)));
}

TEST(Map2DPlot, AClickSetsTheEntryWhoseIntervalHoldsIt) {
    const map2d_plot_input_t in = input();
    plot2d_t map, measure;
    ASSERT_TRUE(scale_map2d_plots(in, map, measure));
    struct case_t {
        long double x, y;
        std::optional<int> entry, value;
    } cases[] = {
        {3.0L, 10, 4, 10},    // exactly on an axis point: the interval to its right
        {2.5L, -10, 3, -10},  // below zero
        {11.5L, 54, 12, 54},  // between the limit and 1.1 times it: the setter clamps
        {12.2L, 10, {}, {}},  // right of the last axis point
        {5, 56, {}, {}},      // above 1.1 times the upper limit
    };
    for (const case_t& c : cases) {
        const QPoint p = map.to_screen(c.x, c.y);
        // The pixel back to world rounds, so aim a little inside the cell.
        const auto click = map2d_click(in, map, p.x() + 1, p.y());
        ASSERT_EQ(click.has_value(), c.entry.has_value()) << double(c.x);
        if (!click) continue;
        EXPECT_EQ(click->entry, *c.entry) << double(c.x);
        EXPECT_NEAR(click->value, *c.value, 1) << double(c.x);
    }
}

TEST(Map2DPlot, AnAxisWithoutWidthDrawsOnlyTheFrameAndTakesNoClick) {
    map2d_plot_input_t in = input();
    in.axis.fill(0);
    plot2d_t map, measure;
    EXPECT_FALSE(scale_map2d_plots(in, map, measure));
    EXPECT_FALSE(map2d_click(in, map, 100, 100));
    mapping_data_t data;
    const QImage image = paint(in, data);
    EXPECT_EQ(count_colour(image, qRgb(0xFF, 0, 0xFF)), 0);  // no map curve
}

TEST(Map2DPlot, AValidFitOverAnEmptyTableDrawsNoCurve) {
    map2d_plot_input_t in = input();
    in.mapping_shown = true;
    mapping_data_t data;
    data.petrol_valid = true;  // as a degree-1 fit of no samples reports
    data.petrol_coefficients[0] = 0.5L;
    const QImage image = paint(in, data);
    EXPECT_EQ(count_colour(image, qRgb(0xFF, 0x80, 0x40)), 0);
    EXPECT_GT(count_colour(image, qRgb(0xFF, 0, 0xFF)), 0);  // the map curve is there
}
