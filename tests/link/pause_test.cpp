/*
 * Tests that pause lengths are rounded up to the 2 ms timer period and that link_sleep waits at
 * least the rounded time.
 */
#include "link/pause.h"

#include <gtest/gtest.h>

#include <chrono>

using driver::round_up_to_period;

TEST(TimerRounding, RoundsPausesUpToTheTwoMillisecondPeriod) {
    EXPECT_EQ(driver::pause_period_ms, 2u);
    const struct {
        unsigned asked, slept;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {5, 6}, {10, 10}, {20, 20}, {21, 22}, {30, 30}};
    for (const auto& c : cases) EXPECT_EQ(round_up_to_period(c.asked), c.slept) << c.asked;
}

TEST(TimerRounding, RoundsToAnyPeriod) {
    EXPECT_EQ(round_up_to_period(11, 5), 15u);
}

TEST(TimerRounding, NeverRoundsPastTheLongestPause) {
    // The largest unsigned value stays as it is instead of wrapping past zero.
    EXPECT_EQ(round_up_to_period(~0u), ~0u);
}

TEST(LinkSleep, IsNeverShorterThanTheRoundedPause) {
    const auto start = std::chrono::steady_clock::now();
    link_sleep(5);
    // link_sleep(5) rounds up to 6 ms, so at least 6 ms must pass.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6));
}
