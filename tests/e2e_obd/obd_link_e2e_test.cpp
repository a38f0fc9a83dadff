#include <gtest/gtest.h>

#include "link/controller_link.h"
#include "link/frames.h"
#include "link/live_data.h"
#include "link/model_hooks.h"
#include "obd_sim_fixture.h"

namespace {

using ObdLinkE2E = ObdSimTest;

TEST_F(ObdLinkE2E, InterfaceAnswersWithItsVersions) {
    sim.set_obd_interface(true, 35, 'D', 3);
    EXPECT_TRUE(start_obd());
    EXPECT_TRUE(obd_active());
    EXPECT_EQ(obd_sw_version(), 35);
    EXPECT_EQ(obd_sw_revision(), 'D');
    EXPECT_EQ(obd_hw_version(), 3);
    EXPECT_TRUE(obd_has_vpw());
    EXPECT_FALSE(obd_has_pwm());
}

TEST_F(ObdLinkE2E, WithoutTheInterfaceOBDAccessStaysOff) {
    sim.set_obd_interface(false);
    EXPECT_FALSE(start_obd());
    EXPECT_FALSE(obd_interface_present());
    EXPECT_FALSE(obd_active());
    sim.clear_frames();
    set_obd_protocol(obd_can_500_11);
    EXPECT_TRUE(sim.frames().empty()) << "nothing but the interface query goes out";
}

TEST_F(ObdLinkE2E, AutodetectionTriesTheOfferedProtocolsInOrder) {
    struct case_t {
        std::uint8_t version;
        std::uint8_t car;
        std::vector<std::uint8_t> tried;
    };
    const case_t cases[] = {
        {35, 9, {1, 2, 3, 4, 5, 7, 8, 9}},
        {34, 8, {1, 2, 3, 4, 7, 8}},
        {36, 6, {1, 2, 3, 4, 5, 6}},
        {36, 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " car " << int(c.car));
        sim.set_obd_interface(true, c.version);
        sim.set_obd_car_protocol(c.car, 1);
        const auto before = sim.obd_protocols_tried().size();
        ASSERT_TRUE(start_obd());
        EXPECT_EQ(autodetect(), c.car);
        EXPECT_EQ(obd_state(), ObdState::found);
        EXPECT_EQ(obd_protocol(), c.car);
        const auto tried = sim.obd_protocols_tried();
        EXPECT_EQ(std::vector<std::uint8_t>(tried.begin() + before, tried.end()), c.tried);
    }
}

TEST_F(ObdLinkE2E, NoCarOnAnyProtocolFailsAfterTheLast) {
    sim.set_obd_car_protocol(0, 0);
    ASSERT_TRUE(start_obd());
    EXPECT_EQ(autodetect(), obd_no_protocol);
    EXPECT_EQ(sim.obd_protocols_tried(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(obd_state(), ObdState::no_link);
}

TEST_F(ObdLinkE2E, SilentInterfaceLosesTheLinkOnTheEleventhFailure) {
    connect_car();
    obd_poll();  // read what the interface offers by itself
    sim.set_obd_loss(sim::obd_loss_t::silent);
    // Nothing answers any more: eleven reads need not wait seconds each.
    com_port().set_timing({});
    for (int failure = 1; failure <= 10; ++failure) {
        obd_poll();
        EXPECT_EQ(obd_state(), ObdState::found) << "failure " << failure;
    }
    obd_poll();
    EXPECT_EQ(obd_state(), ObdState::lost);

    // The controller itself still answers, and its count of bad replies never moved.
    com_port().set_timing(test_support::generous_line_timing());
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(ObdLinkE2E, CarStoppingToAnswerLosesTheLinkAtOnce) {
    connect_car();
    sim.set_obd_loss(sim::obd_loss_t::no_link);
    obd_poll();
    EXPECT_EQ(obd_state(), ObdState::lost);

    // What the main loop does then: restart OBD access without a protocol.
    set_obd_active(false);
    EXPECT_TRUE(set_obd_active(true));
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_TRUE(eventually([&] { return sim.obd_protocol() == 0; }));
    sim.set_obd_loss(sim::obd_loss_t::none);
    EXPECT_EQ(autodetect(), obd_can_500_11);
}

TEST_F(ObdLinkE2E, ShortRunsOfBrokenRepliesKeepTheLink) {
    connect_car();
    for (auto kind : {sim::fault_kind_t::bad_sum, sim::fault_kind_t::truncated,
                      sim::fault_kind_t::wrong_terminator, sim::fault_kind_t::no_reply}) {
        sim.inject({kind, 3, 0});
        for (int turn = 0; turn < 3; ++turn) obd_poll();
        EXPECT_EQ(obd_state(), ObdState::found) << int(kind);
        // The broken replies may have been the barrier's: a lost one is listened for before a
        // new one goes out.
        for (int turn = 0;
             turn <= 2 * (line_model_t::listens_before_new_barrier(line_side_t::obd) + 1); ++turn) {
            obd_poll();
            if (obd_channel().failure_run == 0) break;
        }
        EXPECT_EQ(obd_channel().failure_run, 0) << int(kind);
        EXPECT_EQ(obd_state(), ObdState::found) << int(kind);
    }
}

TEST_F(ObdLinkE2E, RepliesTricklingInAreReadWhole) {
    sim.set_obd_pressures(1.2, 0.4);
    sim.inject({sim::fault_kind_t::split, 1, 5});
    EXPECT_TRUE(read_mapping_pressures());
    EXPECT_NEAR(mapping_pressure(0), 1.2, 0.003);
    EXPECT_NEAR(mapping_pressure(1), 0.4, 0.003);
}

TEST_F(ObdLinkE2E, MappingPressuresAreReadWithoutOBDAccess) {
    sim.set_obd_pressures(0.1, 5.1);
    EXPECT_FALSE(obd_active());
    EXPECT_TRUE(read_mapping_pressures());
    EXPECT_FLOAT_EQ(mapping_pressure(0), 0.1f);
    EXPECT_FLOAT_EQ(mapping_pressure(1), 5.1f);
    sim.set_obd_loss(sim::obd_loss_t::silent);
    EXPECT_FALSE(read_mapping_pressures());
    EXPECT_FLOAT_EQ(mapping_pressure(1), 5.1f) << "the last samples stay";
}

TEST_F(ObdLinkE2E, ControllerModelResetSwitchesTheInterfaceOff) {
    connect_car();
    run_model_reset_hooks();
    EXPECT_FALSE(obd_active());
    EXPECT_FALSE(obd_interface_present());
    EXPECT_EQ(obd_state(), ObdState::no_link);
    EXPECT_TRUE(eventually([&] { return sim.obd_protocol() == 0; }))
        << "the interface was told to stop";
}

// The controller's replies and the interface's share the line, each side answering in order: an
// answer of either that comes too late may fail the other's next read, but is never taken for its
// reply; the side is brought back in step and its next reply holds its own data. The reads wait
// long enough that only the injected delays make a reply late, however busy the machine.
TEST_F(ObdLinkE2E, ALateReplyOfOneSideDoesNotSpoilTheOthersNext) {
    connect_car();
    line_timing_t timing;
    timing.read_wait = std::chrono::milliseconds(600);
    com_port().set_timing(timing);
    constexpr std::uint16_t word = 4242;
    sim.set_live_word(18, word);
    for (int delay : {650, 800}) {
        SCOPED_TRACE(testing::Message() << delay << " ms");
        sim.inject({sim::fault_kind_t::delay, 1, delay, 'P', obd_status_query});
        obd_poll();
        EXPECT_EQ(obd_channel().failure_run, 1);  // the status came late
        live_data().words[18] = 0;
        EXPECT_TRUE(read_live_data() || read_live_data());
        EXPECT_EQ(live_data().words[18], word);
        EXPECT_EQ(bad_reply_count(), 0);

        sim.inject({sim::fault_kind_t::delay, 1, delay, 'V'});
        EXPECT_FALSE(read_live_data());
        obd_poll();
        if (obd_channel().failure_run != 0) obd_poll();
        EXPECT_EQ(obd_channel().failure_run, 0);  // the status after it was read whole
        EXPECT_EQ(obd_state(), ObdState::found);
        ASSERT_TRUE(sim.wait_until_idle(5000));
    }
    EXPECT_EQ(bad_reply_count(), 1);  // only the live record that came late
}

}  // namespace
