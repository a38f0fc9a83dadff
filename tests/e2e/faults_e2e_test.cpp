#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/items.h"
#include "sim_fixture.h"

using sim::fault_kind_t;

namespace {

struct fault_case_t {
    const char* name;
    sim::fault_t fault;
    bool reply_survives;  // the reply is still read whole and right
};

const fault_case_t fault_cases[] = {
    {"no reply", {fault_kind_t::no_reply, 1, 0}, false},
    {"bad sum", {fault_kind_t::bad_sum, 1, 0}, false},
    {"wrong code", {fault_kind_t::wrong_code, 1, 0}, false},
    {"wrong terminator", {fault_kind_t::wrong_terminator, 1, 0}, false},
    {"delay past the wait", {fault_kind_t::delay, 1, 90}, false},
    {"split past the wait", {fault_kind_t::split, 1, 40}, false},
    {"short delay", {fault_kind_t::delay, 1, 10}, true},
    // A reply trickling in over 12 ms is still read whole.
    {"split within the wait", {fault_kind_t::split, 1, 6}, true},
    {"surplus bytes", {fault_kind_t::surplus, 1, 0}, true},
};

}  // namespace

class FaultsE2E : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        open_port();
        sim.set_param(5, 0x0505);
        sim.set_param(6, 0x0606);
    }
};

// The faults' delays are measured against the program's waits, all on one clock stretched
// tenfold: the margins between a delay and a wait then dwarf what a busy machine adds to a reply
// (hundreds of ms), and a reply within the wait or past it stays so however loaded the machine.
TEST_F(FaultsE2E, EachFaultIsCountedAndRecoveredFrom) {
    constexpr int stretch = 10;
    const line_timing_t own;
    line_timing_t stretched;
    stretched.read_wait = own.read_wait * stretch;
    com_port().set_timing(stretched);
    for (const auto& c : fault_cases) {
        SCOPED_TRACE(c.name);
        // Each fault on a line opened afresh: what the one before left is not this one's.
        com_port().close();
        open_port();
        reset_bad_reply_count();
        parameter_image().param_words[5] = 0;
        parameter_image().param_words[6] = 0;
        sim::fault_t fault = c.fault;
        fault.delay_ms *= stretch;
        sim.inject(fault);
        EXPECT_EQ(read_param(5), c.reply_survives);
        EXPECT_EQ(bad_reply_count(), c.reply_survives ? 0 : 1);
        EXPECT_EQ(parameter_image().param_words[5], c.reply_survives ? 0x0505 : 0);
        // The next poll reads the next item right, whatever was left on the line.
        next_tick();
        EXPECT_TRUE(read_param(6));
        EXPECT_EQ(parameter_image().param_words[6], 0x0606);
        EXPECT_EQ(bad_reply_count(), 0);
    }
}

TEST_F(FaultsE2E, AFaultyLiveReplyKeepsTheRecordAndTheNextOneIsRead) {
    sim.set_live_word(18, 4608);
    ASSERT_TRUE(read_live_data());
    sim.set_live_word(18, 9216);
    sim.inject({fault_kind_t::bad_sum, 1, 0});
    EXPECT_FALSE(read_live_data());
    EXPECT_EQ(live_data().words[18], 4608u);
    next_tick();
    EXPECT_TRUE(read_live_data());
    EXPECT_EQ(live_data().words[18], 9216u);
}

TEST_F(FaultsE2E, FortyBadRepliesInARowAreVisible) {
    // Each poll after the first goes after its barrier, which is answered: forty polls fail.
    sim.inject({fault_kind_t::wrong_code, 40, 0, 'V'});
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(read_live_data());
    EXPECT_EQ(bad_reply_count(), 40);
    EXPECT_TRUE(read_live_data());
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(FaultsE2E, AHangUpFailsEveryReadUntilTheControllerIsBack) {
    sim.inject({fault_kind_t::hang_up, 1, 0});
    EXPECT_FALSE(read_param(5));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(read_live_data());
    EXPECT_EQ(bad_reply_count(), 6);
    // Written requests go nowhere and nothing breaks.
    write_param(5);

    test_support::stop_sim_on_port(sim, port);
    ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(read_param(5));
    EXPECT_EQ(bad_reply_count(), 0);
}
