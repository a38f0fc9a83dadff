#include "link/pause.h"

#include <gtest/gtest.h>

#include <chrono>

using driver::mmtimer_t;

TEST(TimerRounding, RoundsPausesUpToTheTwoMillisecondPeriod) {
    const mmtimer_t timer(2);
    const struct {
        unsigned asked, slept;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {5, 6}, {10, 10}, {20, 20}, {21, 22}, {30, 30}};
    for (const auto& c : cases) EXPECT_EQ(timer.round_up(c.asked), c.slept) << c.asked;
}

TEST(TimerRounding, RoundsToAnyPeriod) {
    const mmtimer_t timer(5);
    EXPECT_EQ(timer.round_up(11), 15u);
}

TEST(TimerRounding, NeverRoundsPastTheLongestPause) {
    const mmtimer_t timer(2);
    EXPECT_EQ(timer.round_up(~0u), ~0u);
}

TEST(ProgramTimer, HasATwoMillisecondPeriod) {
    EXPECT_EQ(driver::mmtimer().period(), 2u);
}

TEST(LinkSleep, IsNeverShorterThanTheRoundedPause) {
    const auto start = std::chrono::steady_clock::now();
    link_sleep(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6));
}
