// The work-time counters: splitting, shares, the report and the menu command on the simulator.
#include "link/work_time.h"

#include <gtest/gtest.h>

#include "connect_fixture.h"
#include "platform/format_float.h"

namespace {

// Worked cases: 90061 s = 86400 + 3600 + 60 + 1, one of each unit; 0xFFFFFFFF = 4294967295 s gives
// 49710 days with 23295 s left over, which is 6 h 28 min 15 s.
TEST(WorkTimeSplit, GivesDaysHoursMinutesAndSeconds) {
    struct case_t {
        std::uint32_t total, days, hours, minutes, seconds;
    };
    const case_t cases[] = {
        {90061, 1, 1, 1, 1},
        {0, 0, 0, 0, 0},
        {86399, 0, 23, 59, 59},
        {0xFFFFFFFF, 49710, 6, 28, 15},
    };
    for (const case_t& c : cases) {
        const WorkTimeCounters w = split_work_time(c.total);
        EXPECT_EQ(w.total, c.total);
        EXPECT_EQ(w.days, c.days) << c.total;
        EXPECT_EQ(w.hours, c.hours) << c.total;
        EXPECT_EQ(w.minutes, c.minutes) << c.total;
        EXPECT_EQ(w.seconds, c.seconds) << c.total;
    }
}

TEST(WorkTimeShare, IsHalfEachWhenNothingWasCounted) {
    // Zero and zero would divide by zero, so each side gets 50 %.
    EXPECT_DOUBLE_EQ(work_time_share(0, 0), 50.0);
}

TEST(WorkTimeShare, HoldsForCountersWhoseHundredfoldOverflows32Bits) {
    // 4e9 / (4e9 + 1e9) = 80 %; the hundredfold and the sum both pass 2^32, so these values hold
    // only if the arithmetic is not done in 32 bits.
    EXPECT_DOUBLE_EQ(work_time_share(4000000000u, 1000000000u), 80.0);
    EXPECT_DOUBLE_EQ(work_time_share(1000000000u, 4000000000u), 20.0);
    EXPECT_DOUBLE_EQ(work_time_share(0xFFFFFFFFu, 0), 100.0);
}

class WorkTimeMenu : public ConnectTest {
  protected:
    // Seconds on gas and on petrol, as the controller keeps them in parameters 45-48.
    void set_counters(std::uint32_t gas, std::uint32_t petrol) {
        // Petrol goes in 45 (high half) and 46 (low half), gas in 47 and 48.
        sim.set_param(45, static_cast<std::uint16_t>(petrol >> 16));
        sim.set_param(46, static_cast<std::uint16_t>(petrol & 0xFFFF));
        sim.set_param(47, static_cast<std::uint16_t>(gas >> 16));
        sim.set_param(48, static_cast<std::uint16_t>(gas & 0xFFFF));
    }
};

TEST_F(WorkTimeMenu, ShowsBothCountersWithTheirShares) {
    connect_window();
    // Gas is 90061 s and petrol three times that, which gives the 25 and 75 % shares.
    set_counters(90061, 3 * 90061);
    message_box_script_t boxes;
    form->MenuReadDriverTime->trigger();

    // The expected text uses the locale's decimal separator.
    const QString point = decimal_separator();
    const QString expected =
        "Work on gas :\n         Time\t: 01 days 01 h 01 min 01 s  \n         Share\t: 25" + point +
        "00 [%].\n\nWork on petrol :\n         Time\t: 03 days 03 h 03 min 03 s  \n"
        "         Share\t: 75" +
        point + "00 [%].";
    expect_one_box(boxes, expected, "Work time", MB_OK | MB_ICONINFORMATION);

    // Words 45 to 48 are asked with 'd', then 69 to 72 with 't'.
    const request_list_t expected_requests = {
        {'d', 45, 0, 0}, {'d', 46, 0, 0}, {'d', 47, 0, 0}, {'d', 48, 0, 0},
        {'t', 69, 0, 0}, {'t', 70, 0, 0}, {'t', 71, 0, 0}, {'t', 72, 0, 0},
    };
    EXPECT_EQ(controller_requests(), expected_requests);
    // The program keeps the counters in words 35 to 38: petrol 270183 = 0x41F67 puts its high half
    // 4 in word 35, and gas 90061 = 0x15FCD puts its low half 0x5FCD in word 38.
    EXPECT_EQ(parameter_image().param_words[35], 4);
    EXPECT_EQ(parameter_image().param_words[38], 0x5FCD);
}

TEST_F(WorkTimeMenu, ReportsAFailedRead) {
    connect_window();
    // No reply to the 't' request for word 71, the third of the second group.
    sim.inject({sim::fault_kind_t::no_reply, 1, 0, 't', 71});
    message_box_script_t boxes;
    form->MenuReadDriverTime->trigger();
    expect_one_box(boxes, "The work time could not be read from the controller.", "Work time",
                   MB_OK | MB_ICONERROR);
}

TEST_F(WorkTimeMenu, DoesNothingWithoutAController) {
    make_window();
    message_box_script_t boxes;
    form->MenuReadDriverTime->trigger();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(controller_requests().empty());
}

}  // namespace
