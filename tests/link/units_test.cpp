/*
 * Checks the conversions between controller counts and physical units: pressure-sensor counts and
 * bar, injection times in milliseconds and timer ticks under either prescaler, and ignition
 * periods and engine speed for each ignition type and controller family. The plain tests pass the
 * prescaler, ignition type and family explicitly. The Units fixture tests call the shorter
 * overloads, which read these settings from the shared parameter image and controller link, so
 * each of those tests sets that global state itself. Every conversion is expected to saturate at
 * its limits instead of wrapping, and to give zero for NaN.
 */
#include "link/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "link/controller_link.h"
#include "link/parameter_image.h"

namespace {

// Number of ignition types in each family's table; an index equal to one of these is the first one
// past the table, which the zero-result test relies on.
constexpr int duro_types = 7;
constexpr int pikar_types = 4;

class Units : public ::testing::Test {};

}  // namespace

TEST(ClockConstants, FollowTheControllerCrystal) {
    EXPECT_DOUBLE_EQ(timer_clock_hz, 14745600.0);
    // Each tick is the prescaler divided by the 14,745,600 Hz clock: 64 / 14745600 = 4.3403 µs and
    // 8 / 14745600 = 0.54253 µs.
    EXPECT_NEAR(injection_tick_prescaler64 * 1e6, 4.3403, 1e-4);
    EXPECT_NEAR(injection_tick_prescaler8 * 1e6, 0.54253, 1e-5);
    EXPECT_DOUBLE_EQ(ignition_tick, injection_tick_prescaler64);
    EXPECT_NEAR(lambda_volts_per_count, 0.001221001221, 1e-12);
}

TEST(PressureConversion, ConvertsSensorCountsToBar) {
    // A whole count cannot hit 1.15 bar exactly, so the reverse conversion only has to land within
    // 0.01 bar; count 0 is not 0 bar because the scale has an offset.
    EXPECT_EQ(bar_to_counts(1.15), 1101);
    EXPECT_NEAR(counts_to_bar(1101), 1.15, 0.01);
    EXPECT_FLOAT_EQ(counts_to_bar(0), static_cast<float>(0.202 * 0.7441583568983479));
}

TEST(PressureConversion, SaturatesInsteadOfOverflowing) {
    // Values far outside the int32 range clamp to its limits, and NaN gives 0 rather than an
    // undefined cast.
    EXPECT_EQ(bar_to_counts(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(bar_to_counts(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(bar_to_counts(std::nan("")), 0);
}

TEST(InjectionTimeConversion, ConvertsMillisecondsWithEitherPrescaler) {
    // Results are truncated, not rounded: 1.5 ms × 230400 ticks/s = 345.6, giving 345; with
    // prescaler 8, 1.5 ms × 1843200 = 2764.8, giving 2764.
    const struct {
        double ms;
        std::int32_t ticks64, ticks8;
    } cases[] = {{1.5, 345, 2764},  {2, 460, 3686},    {4.5, 1036, 8294},
                 {10, 2304, 18432}, {18, 4147, 33177}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ms_to_ticks(c.ms, false), c.ticks64) << c.ms;
        EXPECT_EQ(ms_to_ticks(c.ms, true), c.ticks8) << c.ms;
    }
    // The reverse gives 345 / 230400 s = 1.4974 ms, so a round trip loses less than one tick.
    EXPECT_NEAR(ticks_to_ms(345, false), 1.4974, 1e-4);
    EXPECT_NEAR(ticks_to_ms(2764, true), 1.4996, 1e-4);
}

TEST(InjectionTimeConversion, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(ms_to_ticks(1e12, false), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ms_to_ticks(std::nan(""), true), 0);
}

TEST_F(Units, InjectionTimesFollowThePrescalerBitOfTheImage) {
    EXPECT_EQ(ms_to_ticks(1.5), 345);
    // Bit 0x1000 of parameter word 22 selects the 8 prescaler, so the one-argument overloads
    // switch from 345 to 2764 ticks for the same 1.5 ms.
    parameter_image().param_words[22] = 0x1000;
    EXPECT_TRUE(injection_prescaler8());
    EXPECT_EQ(ms_to_ticks(1.5), 2764);
    EXPECT_FLOAT_EQ(ticks_to_ms(2764), ticks_to_ms(2764, true));
}

TEST_F(Units, SignedTimesAreTheLowSixteenBitsAsASignedNumber) {
    // Only the low 16 bits are read, as a signed value, so 0xFFFF, -1 and 0x1FFFF all mean -1
    // tick; negative times truncate toward zero, so -345.6 gives -345.
    EXPECT_FLOAT_EQ(signed_ticks_to_ms(0xFFFF), -ticks_to_ms(1, false));
    EXPECT_FLOAT_EQ(signed_ticks_to_ms(-1), -ticks_to_ms(1, false));
    EXPECT_FLOAT_EQ(signed_ticks_to_ms(0x1FFFF), -ticks_to_ms(1, false));
    EXPECT_EQ(ms_to_signed_ticks(-1.5), -345);
}

TEST(EngineSpeedConversion, ConvertsIgnitionPeriodsPerIgnitionType) {
    // For type 0, speed is 27,648,000 / ticks, taken down to a multiple of 50 rpm: 27648 gives
    // 1000, 65499 gives 422.1 and reads 400, and 1000 ticks gives 27648 and reads 27600. Higher
    // types divide this further, by an amount that differs between the two families.
    const struct {
        std::uint16_t ticks;
        int type;
        bool duro;
        std::uint16_t rpm;
    } cases[] = {
        {27648, 0, true, 1000}, {27648, 1, true, 500},  {27648, 5, true, 100},
        {13824, 0, true, 2000}, {9216, 0, false, 3000}, {4608, 0, false, 6000},
        {4608, 3, false, 1500}, {4608, 6, true, 2000},  {65499, 0, true, 400},
        {1000, 0, true, 27600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ticks_to_rpm(c.ticks, c.type, c.duro), c.rpm)
            << c.ticks << " type " << c.type << (c.duro ? " Duro" : " Pikar");
    }
}

TEST(EngineSpeedConversion, TreatsLongPeriodsAsAStoppedEngine) {
    // 65499 ticks is the longest period that still reads as a speed; 65500 or more means the
    // engine is stopped and gives 0.
    EXPECT_NE(ticks_to_rpm(65499, 0, true), 0);
    EXPECT_EQ(ticks_to_rpm(65500, 0, true), 0);
    EXPECT_EQ(ticks_to_rpm(65535, 0, false), 0);
}

TEST(EngineSpeedConversion, SaturatesSpeedsBeyondSixteenBits) {
    // Periods this short give speeds above 65535 rpm, which used to wrap to small ones.
    const struct {
        std::uint16_t ticks;
        std::uint16_t rpm;
    } cases[] = {{0, 65500}, {1, 65500}, {421, 65500}, {422, 65500}, {423, 65350}};
    // 423 ticks gives 65361, which reads 65350; 422 ticks gives 65516, and anything from 422 down
    // caps at 65500.
    for (const auto& c : cases) EXPECT_EQ(ticks_to_rpm(c.ticks, 0, true), c.rpm) << c.ticks;
}

// Speeds are first taken down to a 50 rpm step, so 1049 rpm gives the same period as 1000; 65535
// rpm gives 422 ticks, which reads back as the 65500 cap.
TEST(EngineSpeedConversion, ConvertsSpeedsToPeriodsInFiftyRpmSteps) {
    const struct {
        std::uint16_t rpm;
        int type;
        bool duro;
        std::int32_t ticks;
    } cases[] = {
        {1000, 0, true, 27647}, {1049, 0, true, 27647}, {2000, 0, false, 13823},
        {3000, 0, true, 9216},  {6000, 0, true, 4608},  {6000, 1, true, 2304},
        {1000, 5, true, 3455},  {65535, 0, true, 422},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rpm_to_ticks(c.rpm, c.type, c.duro), c.ticks) << c.rpm << " type " << c.type;
    }
}

TEST(EngineSpeedConversion, ClampsSlowSpeedsToTheLongestPeriodThatStillReadsAsASpeed) {
    // 0 rpm counts as 1 rpm; its period (27,648,000 ticks) and that of 300 rpm (92,160) do not
    // fit 16 bits and used to wrap on the controller into 450 and 1000 rpm.
    for (std::uint16_t rpm : {0, 1, 50, 300, 400}) {
        // Every speed whose period would pass 16 bits gets slowest_engine_ticks, which reads back
        // as 400 rpm; 450 rpm is 27,648,000 / 450 = 61440 ticks and fits.
        EXPECT_EQ(rpm_to_ticks(rpm, 0, true), slowest_engine_ticks) << rpm;
    }
    EXPECT_EQ(ticks_to_rpm(slowest_engine_ticks, 0, true), 400);
    EXPECT_EQ(rpm_to_ticks(450, 0, true), 61440);  // the first speed that fits unclamped
    for (int type = 0; type < duro_types; ++type) {
        // Checks, for every Duro ignition type, that the clamped period for 0 rpm still reads back
        // as a nonzero speed.
        EXPECT_GT(ticks_to_rpm(static_cast<std::uint16_t>(rpm_to_ticks(0, type, true)), type, true),
                  0)
            << type;
    }
}

TEST(EngineSpeedConversion, GivesZeroForAnIgnitionTypeOutsideTheFamilysTable) {
    // An index past the table or below zero gives 0 in both directions instead of reading outside
    // the table.
    EXPECT_EQ(ticks_to_rpm(27648, duro_types, true), 0);
    EXPECT_EQ(ticks_to_rpm(27648, pikar_types, false), 0);
    EXPECT_EQ(ticks_to_rpm(27648, -1, true), 0);
    EXPECT_EQ(rpm_to_ticks(1000, duro_types, true), 0);
    EXPECT_EQ(rpm_to_ticks(1000, pikar_types, false), 0);
}

TEST_F(Units, EngineSpeedsFollowTheImagesIgnitionTypeAndTheFamily) {
    // The shorter overloads take the family from controller_link().controller_type and the
    // ignition type from parameter word 21.
    controller_link().controller_type = pikar_default_type;
    parameter_image().param_words[21] = 2;  // Pikar: a third, Duro: a quarter
    EXPECT_EQ(ticks_to_rpm(4608), 2000);
    EXPECT_EQ(rpm_to_ticks(2000), rpm_to_ticks(2000, 2, false));
    controller_link().controller_type = duro_default_type;
    EXPECT_EQ(ticks_to_rpm(4608), 1500);
    controller_link().controller_type = 0x45;  // an unknown family converts as Pikar
    EXPECT_EQ(ticks_to_rpm(4608), 2000);
}
