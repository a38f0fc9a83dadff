// What the axis fields may hold: every speed and time must fit the controller's 16-bit words.
#include "maps/axis_points.h"

#include <gtest/gtest.h>

#include "link/controller_link.h"
#include "link/parameter_image.h"
#include "link/units.h"

namespace {

class AxisLimits : public ::testing::TestWithParam<std::tuple<bool, int>> {
  protected:
    // SetUp saves the shared parameter image and TearDown puts it back, because the test changes
    // words 21 and 22 of it; without the restore, later tests would run with this case's prescaler
    // bit and ignition type.
    void SetUp() override { saved_ = parameter_image(); }
    void TearDown() override { parameter_image() = saved_; }
    ParameterImage saved_;
};

}  // namespace

TEST_P(AxisLimits, HoldOnlyWhatTheWordsCanCarry) {
    const auto [prescaler8, ignition_type] = GetParam();
    std::int32_t& word22 = parameter_image().param_words[22];
    // Sets or clears only bit 0x1000 of word 22, following the first parameter, and keeps the
    // word's other bits.
    word22 = prescaler8 ? (word22 | 0x1000) : (word22 & ~0x1000);
    parameter_image().param_words[21] = ignition_type;
    set_default_controller_type(duro_default_type);

    const axis_limits_t l = axis_encoding_limits();
    EXPECT_LE(ms_to_ticks(l.time_max), 0xFFFF);
    // time_max must be the largest value that still fits: one more time_point_step already gives
    // more than 0xFFFF ticks.
    EXPECT_GT(ms_to_ticks(l.time_max + time_point_step), 0xFFFF);
    EXPECT_GT(l.time_min, 0.0);

    const auto period = [&](int rpm) {
        return rpm_to_period_ticks(std::uint16_t(rpm), ignition_type, true);
    };
    EXPECT_LE(period(l.rpm_min), slowest_engine_ticks);
    // Skipped when rpm_min is at or below one step, where subtracting a step would reach zero or
    // below.
    if (l.rpm_min > rpm_point_step) {
        EXPECT_GT(period(l.rpm_min - rpm_point_step), slowest_engine_ticks);
    }
    EXPECT_LE(l.rpm_max, 0xFFFF);
    // Every preset fits.
    for (int s = 0; s < 4; ++s) {
        EXPECT_GE(int(CharPointPresets[std::size_t(s)].rpm.front()), l.rpm_min);
        EXPECT_LE(CharPointPresets[std::size_t(s)].time.back(), l.time_max);
    }
}

// Combine gives 2 prescaler settings times 3 ignition types, so six instances.
INSTANTIATE_TEST_SUITE_P(PrescalersAndIgnitions, AxisLimits,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 2, 5)));

TEST(AxisPresets, AreStrictlyAscendingAndLeaveRoomForTheLaterPoints) {
    for (int s = 0; s < 4; ++s) {
        const char_point_slot_t& p = CharPointPresets[std::size_t(s)];
        for (int i = 1; i < rpm_points; ++i)
            EXPECT_GT(p.rpm[std::size_t(i)], p.rpm[std::size_t(i - 1)]);
        for (int i = 1; i < time_points; ++i)
            EXPECT_GT(p.time[std::size_t(i)], p.time[std::size_t(i - 1)]);
    }
    // With 6 points and a step of 1, 100 is the most the sixth point may hold; the first must
    // leave 5 steps for the later ones: 100 - 5 * 1 = 95.
    EXPECT_DOUBLE_EQ(point_max(100, 1, 6, 6), 100);
    EXPECT_DOUBLE_EQ(point_max(100, 1, 1, 6), 95);
}
