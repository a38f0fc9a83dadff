#include "maps/measure_table.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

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

// What a step change must leave, said plainly: every kept mean, bin by bin and oldest first,
// pushed one at a time into the new bins, and each bin's sums added up mean by mean in order.
using plain_bins_t = std::vector<std::deque<measure_t>>;

plain_bins_t refiled_plainly(const measure_table_t& table, long double step) {
    const long double min = table.time_min(), max = table.time_max();
    plain_bins_t bins(std::size_t((max - min) / step + 1));
    const std::size_t capacity = table.averages_per_bin();
    for (const av_measure_buffer_t& b : table.bins())
        for (const measure_t& m : b.means) {
            std::deque<measure_t>& to =
                bins[std::min(std::size_t((m.time - min) / step), bins.size() - 1)];
            while (!to.empty() && to.size() >= capacity) to.pop_front();
            to.push_back(m);
        }
    return bins;
}

bool same_bits(long double a, long double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

void expect_means(const measure_table_t& table, const plain_bins_t& expected) {
    ASSERT_EQ(table.bins().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "bin " << i);
        const av_measure_buffer_t& b = table.bins()[i];
        ASSERT_EQ(b.means.size(), expected[i].size());
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            ASSERT_TRUE(same_bits(b.means[j].time, expected[i][j].time)) << "mean " << j;
            ASSERT_TRUE(same_bits(b.means[j].pressure, expected[i][j].pressure)) << "mean " << j;
        }
    }
}

struct plain_sums_t {
    std::array<long double, max_power_sums> power{};
    std::array<long double, max_fit_coefficients> moment{};
};

plain_sums_t sums_plainly(const measure_table_t& table, const std::deque<measure_t>& means) {
    plain_sums_t s;
    for (const measure_t& m : means) {
        if (!(m.time >= fit_min_time)) continue;
        for_each_chebyshev(table.time_scale().u(m.time), max_power_sums,
                           [&](int k, long double tk) {
                               s.power[k] += tk;
                               if (k < max_fit_coefficients) s.moment[k] += m.pressure * tk;
                           });
    }
    return s;
}

// Every bin's sums, read as anyone reads them, against its means added up one by one.
void expect_sums(const measure_table_t& table) {
    for (std::size_t i = 0; i < table.bins().size(); ++i) {
        SCOPED_TRACE(testing::Message() << "bin " << i);
        const av_measure_buffer_t& b = table.bins()[i];
        const plain_sums_t plain = sums_plainly(table, b.means);
        for (int k = 0; k < max_power_sums; ++k)
            ASSERT_TRUE(same_bits(b.power_sums()[k], plain.power[k])) << "power sum " << k;
        for (int k = 0; k < max_fit_coefficients; ++k)
            ASSERT_TRUE(same_bits(b.moment_sums()[k], plain.moment[k])) << "moment sum " << k;
        EXPECT_TRUE(b.sums_current());
    }
}

// The fit's totals over the bins for n coefficients, which read only the sums they need.
void expect_fit_sums(measure_table_t& table, int n) {
    plain_sums_t total;
    for (const av_measure_buffer_t& b : table.bins()) {
        const plain_sums_t plain = sums_plainly(table, b.means);
        for (int k = 0; k < 2 * n - 1; ++k) total.power[k] += plain.power[k];
        for (int k = 0; k < n; ++k) total.moment[k] += plain.moment[k];
    }
    table.build_sums(n);
    for (int k = 0; k < 2 * n - 1; ++k)
        ASSERT_TRUE(same_bits(table.power_sums[k], total.power[k])) << "power sum " << k;
    for (int k = 0; k < n; ++k)
        ASSERT_TRUE(same_bits(table.moment_sums[k], total.moment[k])) << "moment sum " << k;
}

struct refile_case_t {
    const char* what;
    unsigned capacity;
    int means;
    bool in_time_order;  // else at random times, some on bin edges and below the fit's 2 ms
};

TEST_F(MeasureTable, RefilesToTheBinsAndSumsOfPushingEveryMeanAgain) {
    const refile_case_t cases[] = {
        {"bins overflowing at random times", 7, 3000, false},
        {"a few means per bin", 50, 400, false},
        {"every bin full, in time order", 5, 0, true},
    };
    // Coarser, finer, across and back, the same step, and steps that do not divide each other.
    const long double steps[] = {0.2L, 0.1L, 0.3L, 0.2L, 0.2L, 1.0L, 0.9L, 0.1L, 0.4L, 0.1L};
    for (const refile_case_t& c : cases) {
        SCOPED_TRACE(c.what);
        table = measure_table_t();
        table.set_range(1, 25, 0.1L);
        table.set_averages_per_bin(c.capacity);
        table.window.length = 1;  // every accepted sample is filed as a mean of its own
        std::uint32_t seed = 7;
        auto random = [&seed](long double span) {
            seed = seed * 1664525u + 1013904223u;
            return span * static_cast<long double>(seed >> 8) / (1u << 24);
        };
        auto file_some = [&](int n) {
            for (int i = 0; i < n; ++i) {
                long double t = 1 + random(24);
                if (i % 10 == 0) t = 1 + std::floor(random(240)) * 0.1L;  // on an edge
                table.add_sample(0.1L + random(1.9L), t);
            }
        };
        if (c.in_time_order) {
            for (std::size_t b = 0; b < table.bins().size(); ++b)
                for (unsigned k = 0; k < c.capacity; ++k)
                    table.add_sample(0.3L + random(1), 1 + (b + 0.1L + 0.8L * k / c.capacity) / 10);
        } else {
            file_some(c.means);
        }
        int steps_leaving_stale_sums = 0;
        for (std::size_t s = 0; s < std::size(steps); ++s) {
            SCOPED_TRACE(testing::Message() << "to step " << double(steps[s]));
            if (s == 4) table.set_averages_per_bin(c.capacity / 2 + 1);  // trims nothing yet
            if (s == 7) table.set_averages_per_bin(c.capacity * 2);
            const plain_bins_t expected = refiled_plainly(table, steps[s]);
            table.set_step(steps[s]);
            EXPECT_EQ(table.step(), steps[s]);
            expect_means(table, expected);
            if (table.stale_means() > 0) ++steps_leaving_stale_sums;
            // Before the sums are read, some of them are added up as the ticks after a step do,
            // first those of a fit, a fit reads its own, and new means arrive, some into stale
            // bins and some pushing their oldest out. Every other step leaves its stale sums to
            // the next.
            if (s % 3 == 1) {
                table.sum_stale(c.capacity * 20, 2 * 4 - 1);
                table.sum_stale(c.capacity * 10);
            }
            if (s % 2 == 0) expect_fit_sums(table, s % 4 == 0 ? 6 : 20);
            if (s % 3 == 0) table.sum_stale(SIZE_MAX, 2 * 4 - 1);
            if (!c.in_time_order) file_some(c.means / 10);
            if (s % 3 == 0) {
                for (const int terms : {2 * 4 - 1, max_power_sums}) {
                    EXPECT_TRUE(table.sum_stale(SIZE_MAX, terms));
                    for (const av_measure_buffer_t& b : table.bins())
                        ASSERT_TRUE(b.sums_current(terms)) << terms << " sums";
                }
            }
            if (s % 3 == 2) expect_fit_sums(table, 3);
            if (s % 2 == 1) expect_sums(table);
        }
        expect_sums(table);
        EXPECT_EQ(table.stale_means(), 0u);
        EXPECT_GT(steps_leaving_stale_sums, 0);
    }
}

TEST_F(MeasureTable, RefilesMeansAroundTheNewEdgesIntoTheBinsOfPushingThemAgain) {
    // A step change finds a mean's new bin among those its old bin spans by comparing with
    // their edges, not by dividing: means a few representable times either side of every new
    // edge must still land where pushing them again would put them.
    const std::array<std::array<long double, 2>, 4> steps = {
        {{1.0L, 0.3L}, {1.0L, 0.1L}, {0.5L, 0.2L}, {0.9L, 0.7L}}};
    for (const auto& [from, to] : steps) {
        SCOPED_TRACE(testing::Message() << double(from) << " to " << double(to) << " ms");
        table = measure_table_t();
        table.set_range(1, 25, from);
        table.set_averages_per_bin(1000);
        table.window.length = 1;
        for (int edge = 1; 1 + edge * to < 25; ++edge) {
            long double below = 1 + edge * to, above = below;
            for (int j = 0; j < 3; ++j) {
                below = std::nextafter(below, 0.0L);
                table.add_sample(0.5, below);
                table.add_sample(0.5, above);
                above = std::nextafter(above, 25.0L);
            }
        }
        const plain_bins_t expected = refiled_plainly(table, to);
        table.set_step(to);
        expect_means(table, expected);
    }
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
