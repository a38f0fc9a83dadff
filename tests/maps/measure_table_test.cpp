#include "maps/measure_table.h"

#include <gtest/gtest.h>

#include <QImage>
#include <limits>

#include "mapping_fixture.h"
#include "platform/canvas.h"
#include "plot_over.h"
#include "plots/plot2d.h"

namespace {

using MeasureTable = MappingTable;

TEST_F(MeasureTable, LaysOutBinsOverTheRangeAndFilesAMeanOnceTheWindowIsFull) {
    EXPECT_EQ(table.bins().size(), 49u);
    for (const av_measure_buffer_t& b : table.bins()) EXPECT_EQ(b.capacity, 200u);
    for (int i = 0; i < 5; ++i) table.add_sample(0.5, 6);
    EXPECT_EQ(kept_means(), 0u);
    table.add_sample(0.5, 6);
    ASSERT_EQ(table.bins()[10].means.size(), 1u);
    // Steady driving keeps filing overlapping means, one per sample.
    table.add_sample(0.5, 6);
    EXPECT_EQ(table.bins()[10].means.size(), 2u);
}

struct range_case_t {
    long double pressure, time;
    int bin;  // -1: dropped
};

TEST_F(MeasureTable, AcceptsTheClosedRangesAndDropsEverythingElse) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const range_case_t cases[] = {
        {0.1L, 10, 18},      {2.0L, 10, 18},     {1.0L, 1, 0},      {1.0L, 25, 48},
        {1.0L, 25.001L, -1}, {1.0L, 0.999L, -1}, {0.0999L, 10, -1}, {2.001L, 10, -1},
        {nan, 10, -1},       {1.0L, nan, -1},
    };
    for (const range_case_t& c : cases) {
        table = measure_table_t();
        lay_out(table);
        for (int i = 0; i < 6; ++i) table.add_sample(c.pressure, c.time);
        SCOPED_TRACE(testing::Message() << double(c.pressure) << " bar, " << double(c.time));
        if (c.bin < 0) {
            EXPECT_EQ(kept_means(), 0u);
            EXPECT_TRUE(table.window.samples.empty());
        } else {
            EXPECT_EQ(table.bins()[std::size_t(c.bin)].means.size(), 1u);
        }
    }
}

struct window_case_t {
    long double t[6];
    bool stable;
    const char* why;
};

TEST(MeasureBuffer, AllowsATimeSpreadThatGrowsWithTheMeanTime) {
    // Step 0.5 ms, so h = 0.25 ms. Every window is symmetric, so its mean is exact.
    const window_case_t cases[] = {
        {{2.9L, 3.1L, 3, 3, 3, 3}, true, "3 ms, spread 0.2 < h"},
        {{2.875L, 3.125L, 3, 3, 3, 3}, false, "3 ms, spread 0.25 = h"},
        {{3.875L, 4.125L, 4, 4, 4, 4}, false, "4 ms, middle band: still below h"},
        {{6.7L, 7.3L, 7, 7, 7, 7}, true, "7 ms, spread 0.6 < 0.625"},
        {{6.6875L, 7.3125L, 7, 7, 7, 7}, false, "7 ms, spread 0.625"},
        {{9.5L, 10.5L, 10, 10, 10, 10}, true, "10 ms, top band: 4h accepted"},
        {{11.5L, 12.5L, 12, 12, 12, 12}, true, "12 ms, spread 1.0 = 4h"},
        {{11.46875L, 12.53125L, 12, 12, 12, 12}, false, "12 ms, spread above 4h"},
    };
    for (const window_case_t& c : cases) {
        measure_buffer_t w;
        w.length = 6;
        for (long double t : c.t) w.add({0.5L, t});
        EXPECT_EQ(w.is_stable(0.25L, 0.1L), c.stable) << c.why;
    }
}

TEST(MeasureBuffer, NeedsAFullWindowAndAPressureSpreadBelowTheInterval) {
    measure_buffer_t w;
    w.length = 4;
    for (int i = 0; i < 3; ++i) w.add({0.5L, 6});
    EXPECT_FALSE(w.is_stable(0.25L, 0.125L));
    w.add({0.625L, 6});  // full, and spanning exactly the interval
    EXPECT_FALSE(w.is_stable(0.25L, 0.125L));
    for (int i = 0; i < 3; ++i) w.add({0.55L, 6});
    EXPECT_TRUE(w.is_stable(0.25L, 0.125L));
}

TEST_F(MeasureTable, LoweringTheWindowLengthTakesEffectAtTheNextSample) {
    table.window.length = 10;
    for (int i = 0; i < 10; ++i) table.add_sample(0.5, 5 + i * 0.01L);
    table.window.length = 4;
    table.add_sample(0.5, 9);
    ASSERT_EQ(table.window.samples.size(), 4u);
    EXPECT_EQ(table.window.samples[0].time, 5 + 7 * 0.01L);
    EXPECT_EQ(table.window.samples[3].time, 9.0L);
}

TEST_F(MeasureTable, RemembersTheSteadyTimesSeenInWholeMilliseconds) {
    table.clear();
    EXPECT_EQ(table.seen_min(), 26u);
    EXPECT_EQ(table.seen_max(), 0u);
    file_mean(0.5, 12.7L);
    EXPECT_EQ(table.seen_min(), 12u);
    EXPECT_EQ(table.seen_max(), 12u);
    file_mean(0.6, 20.2L);
    file_mean(0.4, 3.5L);
    EXPECT_EQ(table.seen_min(), 3u);
    EXPECT_EQ(table.seen_max(), 20u);
    table.clear();
    EXPECT_EQ(kept_means(), 0u);
    EXPECT_EQ(table.bins().size(), 49u);
    EXPECT_EQ(table.seen_min(), 26u);
}

TEST_F(MeasureTable, KeepsTheNewestMeansOfABinUpToItsCapacity) {
    table.set_averages_per_bin(3);
    for (int i = 0; i < 5; ++i) file_mean(0.5, 6 + i * 0.1L);
    const auto& bin = table.bins()[10].means;
    ASSERT_EQ(bin.size(), 3u);
    EXPECT_NEAR(double(bin.front().time), 6.2, 1e-12);
    // A lower capacity trims a bin only at its next push.
    table.set_averages_per_bin(1);
    EXPECT_EQ(table.bins()[10].means.size(), 3u);
    file_mean(0.5, 6.4L);
    EXPECT_EQ(table.bins()[10].means.size(), 1u);
}

TEST_F(MeasureTable, RefilesItsMeansWhenTheStepChanges) {
    for (long double t : {2.0L, 5.0L, 5.6L, 12.3L}) file_mean(0.5, t);
    const std::vector<measure_t> before = all_means();
    table.set_step(0.5);
    const std::vector<measure_t> same = all_means();
    ASSERT_EQ(same.size(), before.size());
    for (std::size_t i = 0; i < same.size(); ++i) EXPECT_EQ(same[i].time, before[i].time);

    // Coarser: 5.0 and 5.6 ms now share bin 4 of [1, 25] in steps of 1 ms and compete for
    // its capacity in bin order; the newest survive.
    table.set_averages_per_bin(2);
    file_mean(0.5, 5.1L);  // bin 8 at 0.5 ms: 5.0, 5.1
    table.set_step(1.0);
    EXPECT_EQ(table.bins().size(), 25u);
    EXPECT_EQ(table.step(), 1.0L);
    const auto& merged = table.bins()[4].means;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_NEAR(double(merged[0].time), 5.1, 1e-12);
    EXPECT_NEAR(double(merged[1].time), 5.6, 1e-12);
    EXPECT_EQ(table.bins()[11].means.size(), 1u);
}

TEST_F(MeasureTable, IgnoresARangeOrStepWithoutBins) {
    file_mean(0.5, 6);
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    table.set_range(1, 25, 0);
    table.set_range(25, 1, 0.5);
    table.set_range(1, nan, 0.5);
    table.set_step(-1);
    table.set_step(nan);
    EXPECT_EQ(table.bins().size(), 49u);
    EXPECT_EQ(table.step(), 0.5L);
    EXPECT_EQ(kept_means(), 1u);
    // Before any range is set a table files nothing.
    measure_table_t fresh;
    fresh.window.length = 1;
    fresh.add_sample(0.5, 0);
    EXPECT_TRUE(fresh.bins().empty());
}

TEST_F(MeasureTable, DrawsEveryKeptMeanAsASquareAroundItsPoint) {
    file_mean(1.0L, 10);
    const plot2d_t plot = plot_over({0, 0}, {200, 100}, {0, 0}, {20, 2});
    TBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Canvas.Pen.Color = clMaroon;
    bitmap.Canvas.Brush.Color = clMaroon;
    sample_marks_t marks;
    marks.draw(bitmap.Canvas, 2, table, plot, {200, 100});
    const QImage& image = bitmap.image();
    const QRgb maroon = image.pixel(100, 50);
    EXPECT_EQ(qRed(maroon), 128);
    EXPECT_EQ(qGreen(maroon), 0);
    EXPECT_EQ(image.pixel(98, 48), maroon);
    EXPECT_EQ(image.pixel(101, 51), maroon);
    EXPECT_EQ(image.pixel(103, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 46), qRgb(255, 255, 255));
}

}  // namespace

namespace {

TEST_F(MeasureTable, SquaresAreDrawnOnceEachAndFollowTheTableAndTheScale) {
    TBitmap bitmap;
    bitmap.SetSize(200, 100);
    sample_marks_t marks;
    const plot2d_t plot = plot_over({0, 0}, {200, 100}, {0, 0}, {20, 2});
    auto draw = [&](const plot2d_t& p) {
        marks.draw(bitmap.Canvas, 2, table, p, {200, 100});
        return marks.squares();
    };
    file_mean(1.0L, 10);
    file_mean(1.0L, 10);
    ASSERT_EQ(kept_means(), 2u);
    ASSERT_EQ(draw(plot).size(), 1u);  // two means on one pixel
    file_mean(0.5L, 5);
    const std::vector<QRect> two = draw(plot);
    ASSERT_EQ(two.size(), 2u);
    // A new scale moves the squares although the table stayed as it was.
    const plot2d_t wider = plot_over({0, 0}, {200, 100}, {0, 0}, {40, 2});
    const std::vector<QRect> moved = draw(wider);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NE(moved[0].center(), two[0].center());
    table.clear();
    EXPECT_TRUE(draw(wider).empty());
}

}  // namespace
