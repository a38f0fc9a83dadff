/*
 * Exercises the trim-based correction of a twelve-point table: the calc owns points 1 to 12, a
 * shared tick and seeding from an array, and each point keeps a history of estimates. A point
 * accepts a pair of short and long trims only once it holds an estimate, steps from its newest
 * estimate and records the tick. The tests check which samples are refused, the stepping rule, the
 * settled test, shifting, truncation to a whole value and clearing.
 */
#include "maps/obd_correction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <numeric>

#include "diagnostics/obd_values.h"

namespace {

// A trim as the OBD core decodes the byte the car sends.
long double decoded_trim(unsigned pid, std::uint8_t byte) {
    // One byte is decoded as one value and read back from slot 0 of the area.
    ObdValueArea area{};
    EXPECT_EQ(decode_obd_pid(pid, area, &byte, 1, false), 1u);
    return area_float(area, 0);
}

// A pair is refused when either trim is not a number or its magnitude is under 0.1. A refused pair
// leaves the history and the full count unchanged, and ±0.1 still passes.
TEST(ObdCorrection, IgnoresTrimsBelowATenthOfAPercentOrNotANumber) {
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(1);
    p.append(10);
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    for (auto [a, b] : {std::pair{0.05L, 8.0L}, {8.0L, -0.05L}, {nan, 5.0L}, {5.0L, nan}})
        EXPECT_FALSE(p.add(a, b));
    EXPECT_EQ(p.history().size(), 1u);
    EXPECT_EQ(p.full_count(), 0u);
    EXPECT_TRUE(p.add(-0.1L, 0.1L));
    EXPECT_EQ(p.history().size(), 2u);
}

TEST(ObdCorrection, TakesTheTrimsAsTheObdCoreDecodesThem) {
    // 128 is 0 %, each step 100/128 %.
    EXPECT_EQ(decoded_trim(obd_short_trim_bank1_pid, 128), 0.0L);
    // 133 lies five steps above 128, so the trim is 5 × 100/128 = 3.90625.
    EXPECT_EQ(decoded_trim(obd_long_trim_bank1_pid, 133), 3.90625L);
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(4);
    p.append(0);
    // The decoded short trim is exactly 0, below the tenth, so the whole pair is refused.
    EXPECT_FALSE(p.add(decoded_trim(obd_short_trim_bank1_pid, 128),
                       decoded_trim(obd_long_trim_bank1_pid, 133)));
    ASSERT_TRUE(p.add(decoded_trim(obd_short_trim_bank1_pid, 133),
                      decoded_trim(obd_long_trim_bank1_pid, 133)));
    EXPECT_EQ(p.history().back(), 1.5625L);  // (3.90625 + 3.90625) / 5
    // The value is the newest estimate truncated, so 1.5625 gives 1.
    EXPECT_EQ(p.value(), 1);
}

TEST(ObdCorrection, StepsByAShrinkingShareOnceTheHistoryIsFull) {
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(2);
    // map[i] becomes the only estimate of point i + 1, so point 2 starts at 10.
    calc.seed(std::array<long double, 2>{0, 10});
    for (int i = 1; i <= 14; ++i) {
        calc.tick = unsigned(i);
        ASSERT_TRUE(p.add(4, 6));
        // Each step adds (4 + 6) / 5 = 2 to the newest estimate, so sample 3 gives 16.
        EXPECT_EQ(p.history().back(), 10 + 2 * i);  // divisor 5 until the history is full
    }
    EXPECT_EQ(p.history().size(), 15u);
    EXPECT_EQ(p.last_tick(), 14u);
    // From the 15th sample on: mean of the 15 plus 10 / divisor, the divisor 6 for four
    // samples, then 7.
    const int divisors[] = {6, 6, 6, 6, 7, 7, 7, 7, 8};
    for (int d : divisors) {
        const std::vector<long double> h = p.history();
        // The mean is taken before the add, over the 15 estimates the new sample replaces the
        // oldest of.
        const long double mean = std::accumulate(h.begin(), h.end(), 0.0L) / 15;
        p.add(4, 6);
        EXPECT_EQ(p.history().size(), 15u);
        EXPECT_NEAR(double(p.history().back()), double(mean + 10.0L / d), 1e-15);
    }
    EXPECT_EQ(p.value(), int(p.history().back()));
}

TEST(ObdCorrection, SettlesWhenStaleOrWhenTheNewestTwelveAgree) {
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(5);
    calc.seed(std::array<long double, 5>{0, 0, 0, 0, 3});
    EXPECT_FALSE(p.is_settled());
    calc.tick = 600;
    EXPECT_FALSE(p.is_settled());
    calc.tick = 601;  // no sample for more than 600 processed trim samples
    EXPECT_TRUE(p.is_settled());

    calc.tick = 0;
    struct {
        std::vector<long double> history;
        bool settled;
    } const cases[] = {
        {{9, 9, 9, 0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},    // newest twelve span 2.0
        {{9, 9, 9, 0.1L, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true},  // 1.9
        {{9, 0.1L, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},    // only 14
    };
    // The histories are built by append alone, so last_tick stays 0 and tick 0 keeps staleness
    // out. Settling then needs 15 estimates whose newest twelve span less than 2.0.
    for (const auto& c : cases) {
        p.clear();
        for (long double e : c.history) p.append(e);
        EXPECT_EQ(p.is_settled(), c.settled) << c.history.size() << " estimates";
    }
}

TEST(ObdCorrection, ShiftsEveryEstimateByTheSameAmount) {
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(12);
    for (long double e : {1.0L, 4.0L, 2.5L}) p.append(e);
    // Every estimate moves by the target minus the newest. Here 2.5 is already newest, so nothing
    // moves, and -0.5 then moves all by -3.
    p.shift_to(2.5L);
    EXPECT_EQ(p.history(), (std::vector<long double>{1.0L, 4.0L, 2.5L}));
    p.shift_to(-0.5L);
    EXPECT_EQ(p.history(), (std::vector<long double>{-2.0L, 1.0L, -0.5L}));
}

TEST(ObdCorrection, ValueTruncatesTheNewestEstimateTowardZero) {
    obd_correction_calc_t calc;
    obd_single_data_t& p = calc.point(3);
    EXPECT_FALSE(p.value().has_value());
    // -0.5 gives 0 and -3.7 gives -3, which is truncation rather than rounding down.
    for (auto [estimate, whole] : {std::pair{7.99L, 7}, {-0.5L, 0}, {-3.7L, -3}, {12.0L, 12}}) {
        p.append(estimate);
        EXPECT_EQ(p.value(), whole) << double(estimate);
    }
}

TEST(ObdCorrection, APointWithoutEstimatesTakesNoSampleAndStartsFromASeed) {
    obd_correction_calc_t calc;
    calc.tick = 9;
    obd_single_data_t& p = calc.point(7);
    // An empty point refuses the sample and leaves last_tick at 0 although the tick is 9.
    EXPECT_FALSE(p.add(5, 5));
    EXPECT_TRUE(p.history().empty());
    EXPECT_EQ(p.last_tick(), 0u);
    EXPECT_FALSE(p.value().has_value());
    std::array<long double, 12> map{};
    map[6] = -4;
    calc.seed(map);
    // map[6] lands on point 7, as one estimate.
    EXPECT_EQ(p.history(), std::vector<long double>{-4});
    EXPECT_EQ(p.value(), -4);
    EXPECT_TRUE(p.add(5, 5));
    EXPECT_EQ(p.last_tick(), 9u);
}

TEST(ObdCorrection, ClearingEmptiesEveryPointAndRestartsTheCount) {
    obd_correction_calc_t calc;
    std::array<long double, 12> map;
    map.fill(3);
    calc.seed(map);
    calc.tick = 40;
    calc.point(1).add(2, 2);
    calc.clear();
    // Clearing also sets the shared tick back to 0.
    EXPECT_EQ(calc.tick, 0u);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(calc.point(i).history().empty());
        EXPECT_EQ(calc.point(i).last_tick(), 0u);
    }
    // The full count survives a clear.
    EXPECT_EQ(calc.point(1).full_count(), 3u);
    // Indexes outside 1 to 12 are held to the ends.
    EXPECT_EQ(&calc.point(0), &calc.point(1));
    EXPECT_EQ(&calc.point(13), &calc.point(12));
}

}  // namespace
