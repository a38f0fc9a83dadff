/*
 * Tests the OBD interface channel kept in obd_channel() and the PID table. Connecting sends the
 * interface query ('P', 0x21) and stores presence and versions. Status polls ('P', 0x20) move the
 * link state and failure run, and protocol changes send protocol zero before the new one. The
 * pressure read ('P', 0x22) fills the mapping samples. The fixture scripts the interface's replies
 * and records what is sent; the plain TEST cases set the shared channel directly and reset it at
 * their end.
 */
#include "diagnostics/obd_channel.h"

#include <gtest/gtest.h>

#include "diagnostics/obd_frames.h"
#include "link/frames.h"
#include "link/model_hooks.h"
#include "obd_fixture.h"

namespace {

using ObdChannelTest = ObdTest;

// The interface answer is a fixed 'S' reply carrying presence, software version, revision letter
// and hardware version, in that order.
bytes_t interface_reply(std::uint8_t presence, std::uint8_t sw, char revision, std::uint8_t hw) {
    return obd_fixed('S', {presence, sw, static_cast<std::uint8_t>(revision), hw});
}

TEST_F(ObdChannelTest, InterfaceQueryStoresPresenceAndVersions) {
    // Presence 0x20 is the space that marks the interface as there.
    interface->answer_next(interface_reply(0x20, 36, 'C', 2));
    EXPECT_TRUE(obd_connect(true));
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x21)});
    EXPECT_TRUE(obd_interface_present());
    EXPECT_EQ(obd_sw_version(), 36);
    EXPECT_EQ(obd_sw_revision(), 'C');
    EXPECT_EQ(obd_hw_version(), 2);

    // Known to be there: nothing more is asked.
    EXPECT_TRUE(obd_connect(true));
    EXPECT_EQ(sent_so_far().size(), 1u);
}

TEST_F(ObdChannelTest, PresenceByteOtherThanASpaceMeansAbsentButKeepsTheVersions) {
    interface->answer_next(interface_reply('X', 40, 'B', 3));
    EXPECT_FALSE(obd_connect(true));
    EXPECT_FALSE(obd_interface_present());
    EXPECT_EQ(obd_sw_version(), 40);
    EXPECT_EQ(obd_sw_revision(), 'B');
    EXPECT_EQ(obd_hw_version(), 3);
    // Version 40 is past both the VPW and PWM thresholds.
    EXPECT_TRUE(obd_has_vpw());
    EXPECT_TRUE(obd_has_pwm());
}

// With no answer scripted, the query fails and only the channel's own failure run moves.
TEST_F(ObdChannelTest, SilentInterfaceCountsAsAFailureOutsideTheControllerCount) {
    reset_bad_reply_count();
    EXPECT_FALSE(obd_connect(true));
    EXPECT_FALSE(obd_interface_present());
    EXPECT_EQ(obd_channel().failure_run, 1);
    EXPECT_EQ(bad_reply_count(), 0) << "OBD replies never count towards losing the controller";
}

// The query is the channel's barrier: while its reply is owed, the next two queries listen for
// it rather than send another that could not be told from it; the third asks again.
TEST_F(ObdChannelTest, ASilentQueryIsListenedForTwiceBeforeTheInterfaceIsAskedAgain) {
    // Long enough that the line's reach (after which the interface owes nothing and would be
    // asked at once) does not pass during the listens, even on a busy machine.
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(100)});
    EXPECT_FALSE(obd_connect(true));
    // The first call sends the query and gets no reply.
    EXPECT_EQ(sent(1).size(), 1u);
    for (int listen = 1; listen <= 2; ++listen) {
        EXPECT_FALSE(obd_connect(true));
        EXPECT_EQ(sent_so_far().size(), 1u) << "listen " << listen;
    }
    // All three calls count as failures, though only one query went out.
    EXPECT_EQ(obd_channel().failure_run, 3);
    // Generous timing is restored so the third call waits for the scripted answer, which its
    // second query then gets.
    com_port().set_timing(test_support::generous_line_timing());
    interface->answer_next(interface_reply(0x20, 36, 'C', 2));
    EXPECT_TRUE(obd_connect(true));
    EXPECT_EQ(sent(2).size(), 2u);
}

// The reader asks the line, not only the reply's check: out of step, a status reply that passes
// its check still belongs to nobody.
TEST_F(ObdChannelTest, AStatusReadOutOfStepTrustsNoValidReply) {
    link_found();
    interface->answer_next(obd_status(25, 0xFF, 0xFF));
    send_obd_request('P', obd_status_query);
    // The stray bytes arrive after the queued reply, so the line no longer matches what was asked.
    ASSERT_TRUE(interface->line().wait_until_queued(obd_status_reply_size));
    const bytes_t stray = obd_var({1, 2});
    com_port().model().bytes_unasked(stray.data(), stray.size());
    EXPECT_FALSE(check_obd_reply(obd_status_reply_size, 'S'));
    EXPECT_EQ(obd_channel().failure_run, 1);
}

TEST_F(ObdChannelTest, SwitchingTheInterfaceOffSendsProtocolZero) {
    obd_channel().interface_present = true;
    EXPECT_FALSE(obd_connect(false));
    EXPECT_FALSE(obd_interface_present());
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x00)});
}

TEST(ObdVersions, OfferVpwAbove34AndPwmAbove35) {
    struct case_t {
        std::uint8_t version;
        bool vpw, pwm;
    };
    // VPW needs version 35 or more and PWM 36 or more; 34 offers neither.
    for (const case_t c : {case_t{34, false, false}, {35, true, false}, {36, true, true}}) {
        SCOPED_TRACE(int(c.version));
        obd_channel().sw_version = c.version;
        EXPECT_EQ(obd_has_vpw(), c.vpw);
        EXPECT_EQ(obd_has_pwm(), c.pwm);
        EXPECT_EQ(obd_protocol_offered(obd_j1850_vpw), c.vpw);
        EXPECT_EQ(obd_protocol_offered(obd_j1850_pwm), c.pwm);
    }
    // The channel is global; resetting it keeps the version from reaching later tests.
    obd_channel() = ObdChannel{};
}

TEST(ObdAutodetection, TriesTheProtocolsInOrderSkippingTheOnesNotOffered) {
    struct case_t {
        std::uint8_t version;
        std::vector<unsigned> order;
    };
    const case_t cases[] = {
        {36, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {35, {1, 2, 3, 4, 5, 7, 8, 9}},
        {34, {1, 2, 3, 4, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        obd_channel().sw_version = c.version;
        std::vector<unsigned> order;
        // next_obd_protocol starts from and ends at obd_no_protocol. At 35, protocol 6 drops out,
        // and at 34 protocol 5 does too: the ones the VPW and PWM thresholds withhold.
        for (unsigned p = next_obd_protocol(obd_no_protocol); p != obd_no_protocol;
             p = next_obd_protocol(p)) {
            order.push_back(p);
        }
        EXPECT_EQ(order, c.order);
    }
    obd_channel() = ObdChannel{};
}

TEST(ObdProtocolNames, GiveMenuCaptionsAndTextIds) {
    EXPECT_STREQ(obd_protocol_info(obd_can_500_11).caption, "CAN 500 11");
    EXPECT_EQ(obd_protocol_info(obd_can_500_11).name_text_id, 20122);
    EXPECT_STREQ(obd_protocol_info(obd_iso_9141_2).caption, "ISO 9141-2");
    EXPECT_EQ(obd_protocol_info(obd_iso_9141_2).name_text_id, 20130);
    // A number past the known protocols gives text id 0.
    EXPECT_EQ(obd_protocol_info(12).name_text_id, 0);
}

TEST_F(ObdChannelTest, AccessIsRefusedWithoutTheInterface) {
    EXPECT_FALSE(set_obd_active(true));
    EXPECT_FALSE(obd_active());
    EXPECT_TRUE(sent_so_far().empty());
}

TEST_F(ObdChannelTest, SwitchingAccessOnTwiceResetsNothingTheSecondTime) {
    obd_channel().interface_present = true;
    EXPECT_TRUE(set_obd_active(true));
    obd_pid_table()[0x0C].set(ObdPidRecord::valid, true);
    obd_channel().state = ObdState::found;
    // The second switch-on finds access already on and leaves both the valid PID and the found
    // state.
    EXPECT_TRUE(set_obd_active(true));
    EXPECT_TRUE(obd_pid_table()[0x0C].has(ObdPidRecord::valid));
    EXPECT_EQ(obd_state(), ObdState::found);
}

TEST_F(ObdChannelTest, RestartingAccessDropsTheProtocolAndTheTable) {
    link_found();
    obd_channel().failure_run = 5;
    obd_pid_table()[0x0C].set(ObdPidRecord::valid, true);
    // Switching off sends protocol zero; switching on again then starts from no protocol, no link,
    // a zero failure run and a cleared table.
    EXPECT_FALSE(set_obd_active(false));
    EXPECT_TRUE(set_obd_active(true));
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x00)});
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_EQ(obd_state(), ObdState::no_link);
    EXPECT_EQ(obd_channel().failure_run, 0);
    EXPECT_FALSE(obd_pid_table()[0x0C].has(ObdPidRecord::valid));
}

TEST_F(ObdChannelTest, ProtocolChangeSwitchesTheOldOneOffAndSearches) {
    link_found();
    obd_channel().protocol = obd_can_500_29;
    // The old protocol is switched off with protocol zero before the new one's number is sent, and
    // the state turns to searching.
    EXPECT_EQ(set_obd_protocol(obd_can_250_11), obd_can_250_11);
    EXPECT_EQ(sent(2),
              (std::vector<bytes_t>{obd_request_bytes('P', 0x00), obd_request_bytes('P', 0x03)}));
    EXPECT_EQ(obd_protocol(), obd_can_250_11);
    EXPECT_EQ(obd_state(), ObdState::searching);
}

TEST_F(ObdChannelTest, ProtocolChangeWithoutTheInterfaceOnlySearches) {
    EXPECT_EQ(set_obd_protocol(obd_can_250_11), obd_can_250_11);
    EXPECT_EQ(obd_state(), ObdState::searching);
    // Without the interface only the state changes; the held protocol stays none, and the return
    // is still the request.
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_TRUE(sent_so_far().empty());
}

TEST_F(ObdChannelTest, SelectingTheProtocolHeldChangesNothing) {
    link_found();
    // The found link already holds obd_can_500_11, so neither a frame nor a state change follows.
    set_obd_protocol(obd_can_500_11);
    EXPECT_EQ(obd_state(), ObdState::found);
    EXPECT_TRUE(sent_so_far().empty());
}

TEST_F(ObdChannelTest, StatusPollsAdvanceTheLinkState) {
    link_found();
    obd_channel().state = ObdState::searching;
    struct step_t {
        std::uint8_t state_byte;
        ObdState state;
        bool found;
    };
    // 33 keeps the search, 25 reaches found, 33 after found means lost, and 0 means no link. The
    // call returns true only while the state reached found from searching or stays there.
    const step_t steps[] = {
        {33, ObdState::searching, false},
        {25, ObdState::found, true},
        {25, ObdState::found, true},
        {33, ObdState::lost, false},
        {0, ObdState::no_link, false},
        {25, ObdState::found, false},  // from no link the state follows without the turn
    };
    for (const auto& s : steps) {
        interface->answer_next(obd_status(s.state_byte, 0, 0));
        EXPECT_EQ(update_obd_state(), s.found) << int(s.state_byte);
        EXPECT_EQ(obd_state(), s.state) << int(s.state_byte);
    }
}

TEST_F(ObdChannelTest, StatusReplyGivesTheMasks) {
    link_found();
    // The reply's two 32-bit words become new_data_mask and enabled_mask, in that order.
    interface->answer_next(obd_status(25, 0x80001001, 0x12345678));
    EXPECT_TRUE(update_obd_state());
    EXPECT_EQ(obd_channel().new_data_mask, 0x80001001u);
    EXPECT_EQ(obd_channel().enabled_mask, 0x12345678u);
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x20)});
}

TEST_F(ObdChannelTest, FoundLinkSurvivesTenFailedPollsAndIsLostAtTheEleventh) {
    link_found();
    // No poll is answered: eleven reads need not wait seconds each.
    com_port().set_timing({});
    for (int i = 1; i <= 10; ++i) {
        // Setting the mask before each poll shows that a failed poll clears it.
        obd_channel().new_data_mask = 0xFFFFFFFF;
        EXPECT_TRUE(update_obd_state()) << "failure " << i;
        EXPECT_EQ(obd_state(), ObdState::found);
        EXPECT_EQ(obd_channel().new_data_mask, 0u) << "no data is fetched on stale news";
    }
    // The eleventh failure in a row turns found into lost.
    EXPECT_FALSE(update_obd_state());
    EXPECT_EQ(obd_state(), ObdState::lost);
    EXPECT_EQ(obd_channel().failure_run, 11);
}

TEST_F(ObdChannelTest, FailureRunStopsAt255InsteadOfStartingOver) {
    link_found();
    obd_channel().state = ObdState::searching;
    obd_channel().failure_run = 255;
    // From searching at the cap, the failed read gives no link, and the run stays at 255 rather
    // than wrapping to 0.
    EXPECT_EQ(read_obd_status(ObdState::searching), ObdState::no_link);
    EXPECT_EQ(obd_channel().failure_run, 255);
}

TEST_F(ObdChannelTest, StatusIsNotPolledWhileAccessIsOff) {
    EXPECT_FALSE(update_obd_state());
    EXPECT_TRUE(sent_so_far().empty());
}

TEST_F(ObdChannelTest, PressureSamplesAreScaledToBar) {
    interface->answer_next(obd_var({0x00, 0x00, 0x07, 0xFE}));
    EXPECT_TRUE(read_mapping_pressures());
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x22)});
    EXPECT_FLOAT_EQ(mapping_pressure(0), 0.1f);
    EXPECT_FLOAT_EQ(mapping_pressure(1), 5.1f);
    // Only two samples came, so index 2 reads 0.
    EXPECT_EQ(mapping_pressure(2), 0.0f);
}

TEST_F(ObdChannelTest, PressureReplyOfAnotherLengthKeepsTheSamples) {
    obd_channel().pressures = {1.5f, 0.4f};
    interface->answer_next(obd_var({0x01, 0x00}));
    // A two-byte reply is not the expected length, so the read fails and the old samples stay.
    EXPECT_FALSE(read_mapping_pressures());
    EXPECT_FLOAT_EQ(mapping_pressure(0), 1.5f);
    EXPECT_FLOAT_EQ(mapping_pressure(1), 0.4f);
}

TEST_F(ObdChannelTest, VariableReplyArrivingInPiecesIsAccepted) {
    interface->answer_next(obd_var({0x00, 0x00, 0x07, 0xFE}), 4, 5);
    EXPECT_TRUE(read_mapping_pressures());
    EXPECT_FLOAT_EQ(mapping_pressure(1), 5.1f);
}

TEST_F(ObdChannelTest, TruncatedVariableReplyFails) {
    const bytes_t reply = obd_var({0x00, 0x00, 0x07, 0xFE});
    // Only the first five bytes of the reply arrive, so the read fails and the run counts one.
    interface->answer_next(bytes_t(reply.begin(), reply.begin() + 5));
    EXPECT_FALSE(read_mapping_pressures());
    EXPECT_EQ(obd_channel().failure_run, 1);
}

TEST_F(ObdChannelTest, ResetForgetsEverythingLearntFromTheInterface) {
    link_found(0xFF);
    obd_channel().new_data_mask = 0xF0;
    obd_channel().failure_run = 7;
    obd_pid_table()[0x0C].set(ObdPidRecord::valid, true);
    obd_reset();
    const ObdChannel& channel = obd_channel();
    EXPECT_FALSE(channel.interface_present);
    EXPECT_FALSE(channel.on);
    EXPECT_EQ(channel.protocol, obd_no_protocol);
    EXPECT_EQ(channel.state, ObdState::no_link);
    EXPECT_EQ(channel.new_data_mask, 0u);
    EXPECT_EQ(channel.enabled_mask, 0u);
    EXPECT_EQ(channel.failure_run, 0);
    EXPECT_FALSE(obd_pid_table()[0x0C].has(ObdPidRecord::valid));
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('P', 0x00)});

    // A different controller on the next connect is asked afresh.
    interface->answer_next(interface_reply(0x20, 30, 'A', 1));
    EXPECT_TRUE(obd_connect(true));
    EXPECT_EQ(obd_sw_version(), 30);
}

TEST_F(ObdChannelTest, ControllerModelResetStopsTheObdSide) {
    link_found(0xFF);
    // The hooks run on a controller model reset and leave OBD off, without protocol or link.
    run_model_reset_hooks();
    EXPECT_FALSE(obd_interface_present());
    EXPECT_FALSE(obd_active());
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_EQ(obd_state(), ObdState::no_link);
}

}  // namespace

namespace {

// A whole reply of the interface is skipped when a spoilt barrier reply of either side is looked
// for: its data may hold the identification's first and last bytes in place, or the interface
// answer's first two.
TEST(ObdReplyShape, AWholeInterfaceReplyIsNeverTakenForASpoiltBarrierReply) {
    // Each side's barrier is a whole reply: the controller's identification and the interface
    // answer, each with its length.
    line_model_t model;
    const bytes_t identity = test_support::reply_frame('I', {0x83, 0x12});
    const bytes_t answer = obd_fixed('S', {0x20, 36, 'C', 2});
    model.set_barrier(line_side_t::controller, std::string(identity.begin(), identity.end()),
                      whole_controller_reply_length);
    model.set_barrier(line_side_t::obd, std::string(answer.begin(), answer.end()),
                      obd_whole_reply_length);
    // The first three cases are whole interface replies and are not spoilt. An answer differing in
    // its revision letter, and one cut after three bytes, are.
    const struct {
        bytes_t bytes;
        line_side_t side;
        bool spoilt;
    } cases[] = {
        {obd_status(25, 0x49000000, 0x3B000000), line_side_t::controller, false},
        {obd_var({'I', 0x83, 0x12, 0x95, ';'}), line_side_t::controller, false},
        {obd_status(0x20, 0, 0), line_side_t::obd, false},
        {obd_fixed('S', {0x20, 36, 'D', 2}), line_side_t::obd, true},
        {bytes_t{'S', 0x20, 36}, line_side_t::obd, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.holds_spoilt_barrier_reply(c.side, c.bytes.data(), c.bytes.size()),
                  c.spoilt)
            << testing::PrintToString(c.bytes);
    }
}

}  // namespace
