/*
 * Checks the simulator's live words against engine-like ranges, turning tick counts into rpm and
 * milliseconds. Covers idle values sampled over a minute, slow drift between calls, zero times for
 * the cylinders a four-injector type lacks, ignition ticks halved by parameter 21, and pinned
 * words that override the generated ones until unpinned.
 */
#include <gtest/gtest.h>

#include "controller_sim/sim_core.h"

namespace sim {
namespace {

// Seconds per tick, about 4.34 microseconds.
constexpr double tick_s = 64.0 / 14745600.0;

double rpm_of(std::uint16_t ticks) {
    // Worked case: 40000 ticks is 0.1736 s, and 120 / 0.1736 gives about 691 rpm.
    return 120.0 / (ticks * tick_s);
}
double ms_of(std::uint16_t ticks) {
    // Worked case: 600 ticks is about 2.60 ms.
    return ticks * tick_s * 1000.0;
}

TEST(LiveEngine, IdlesWithPlausibleValuesOverAMinute) {
    sim_core_t core;
    // 163 samples, 0.37 s apart, across the minute.
    for (double t = 0; t < 60; t += 0.37) {
        SCOPED_TRACE(t);
        const auto w = core.live(t);
        EXPECT_GT(rpm_of(w[18]), 700);
        EXPECT_LT(rpm_of(w[18]), 950);
        // For cylinder n, the petrol time is word 32 - n and the gas time is word 26 - n.
        for (int n = 1; n <= 6; ++n) {
            EXPECT_GT(ms_of(w[32 - n]), 2.3);
            EXPECT_LT(ms_of(w[32 - n]), 3.5);
            EXPECT_GT(ms_of(w[26 - n]), ms_of(w[32 - n])) << "gas times run longer than petrol";
        }
        EXPECT_GT(w[8], 0) << "cylinder 7 of an 8-injector controller";
        // Words 11 and 12, scaled to 5 over 4095 steps, stay below 1.0.
        EXPECT_LT(w[11] * 5.0 / 4095, 1.0);
        EXPECT_LT(w[12] * 5.0 / 4095, 1.0);
        EXPECT_GT(w[13], 800) << "about one bar of gas pressure";
        EXPECT_GT(std::int16_t(w[17]), 50) << "a warm reducer";
        EXPECT_EQ(w[15], 1);
    }
}

TEST(LiveEngine, ValuesDriftSlowly) {
    sim_core_t core;
    // Three seconds apart the rpm word differs; a tenth of a second apart it stays within 400
    // ticks.
    EXPECT_NE(core.live(0)[18], core.live(3)[18]);
    EXPECT_NEAR(core.live(0)[18], core.live(0.1)[18], 400);
}

TEST(LiveEngine, FourInjectorControllerReportsNoTimesForCylindersFiveToEight) {
    sim_core_t core;
    core.type = type_pikar;
    const auto w = core.live(1);
    // Words 20 and 21 are the gas times and 26 and 27 the petrol times of cylinders 6 and 5.
    for (int k : {5, 6, 7, 8, 20, 21, 26, 27}) EXPECT_EQ(w[k], 0) << k;
    EXPECT_NE(w[28], 0) << "petrol cylinder 4";
}

TEST(LiveEngine, IgnitionTicksFollowTheIgnitionType) {
    sim_core_t core;
    const auto type0 = core.live(2)[18];
    core.params[21] = 1;  // half the ticks per revolution
    // Read at the same time 2 so that only the parameter changes; the tolerance of 1 allows for
    // integer halving.
    EXPECT_NEAR(core.live(2)[18], type0 / 2, 1);
}

TEST(LiveEngine, PinnedWordsOverrideUntilUnpinned) {
    sim_core_t core;
    core.set_live_word(18, 0xFFFF);
    core.set_live_word(13, 1234);
    EXPECT_EQ(core.live(5)[18], 0xFFFF);
    EXPECT_EQ(core.live(5)[13], 1234);
    // Clears both pins, so word 18 is generated again.
    core.unpin_live_words();
    EXPECT_NE(core.live(5)[18], 0xFFFF);
}

}  // namespace
}  // namespace sim
