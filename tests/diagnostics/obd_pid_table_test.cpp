/*
 * Tests the PID record table against the scripted interface: the status each record reports, how
 * selecting or deselecting turns into 'S' or 'Q' requests, and what one obd_poll turn does. A turn
 * first sends 'P' 0x20 for the interface status. The status masks name the PIDs with new data and
 * the PIDs the interface polls. When the link is found, the turn reads each new PID with 'R' in
 * ascending order and brings the selection in line with the poll mask.
 */
#include "diagnostics/obd_pid_table.h"

#include <gtest/gtest.h>

#include "obd_fixture.h"

namespace {

using ObdPidTableTest = ObdTest;

TEST_F(ObdPidTableTest, AfterAResetUnselectedRecordsAreOffAndSelectedOnesWait) {
    for (unsigned pid = 0; pid < obd_pid_count; ++pid) {
        // This number has no value at all, as the next test shows, so it does not report off.
        if (pid == obd_freeze_dtc_pid) continue;
        EXPECT_EQ(obd_pid_status(pid), obd_pid_off) << pid;
        EXPECT_TRUE(obd_pid_acknowledged(pid)) << pid;
    }
    select_obd_pid(0x0C, true);
    EXPECT_EQ(obd_pid_status(0x0C), obd_pid_waiting);
}

TEST_F(ObdPidTableTest, NumbersThatCannotBeReadHaveNoValueAndRefuseSelection) {
    for (unsigned pid : {obd_freeze_dtc_pid, 0x20u, 0x80u, 1000u}) {
        EXPECT_EQ(obd_pid_status(pid), obd_pid_no_value) << pid;
        EXPECT_FALSE(select_obd_pid(pid, true)) << pid;
        EXPECT_FALSE(obd_pid_selected(pid)) << pid;
    }
}

TEST_F(ObdPidTableTest, SelectingTwiceChangesNothingTheSecondTime) {
    link_found();
    EXPECT_TRUE(select_obd_pid(0x0C, true));
    // Clearing the flag by hand marks the record, so a second call that reset it would show.
    obd_pid_table()[0x0C].set(ObdPidRecord::acknowledged, false);
    EXPECT_TRUE(select_obd_pid(0x0C, true));
    EXPECT_FALSE(obd_pid_acknowledged(0x0C)) << "the second call left the record alone";
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('S', 0x0C)});
}

TEST_F(ObdPidTableTest, DeselectingWhileFoundAndPolledTellsTheInterface) {
    // The PID's bit in the enabled mask means the interface polls it, so deselecting has to send
    // 'Q' to stop it.
    link_found(pid_bit(0x0C));
    obd_pid_table()[0x0C].set(ObdPidRecord::selected, true);
    EXPECT_FALSE(select_obd_pid(0x0C, false));
    EXPECT_EQ(sent(1), std::vector<bytes_t>{obd_request_bytes('Q', 0x0C)});
}

TEST_F(ObdPidTableTest, SelectingWithoutALinkSendsNothingAndFollowsTheMaskLater) {
    link_found();
    obd_channel().state = ObdState::searching;
    EXPECT_TRUE(select_obd_pid(0x0D, true));
    EXPECT_TRUE(obd_pid_selected(0x0D));
    // While the link is searching, the selection changes only the table.
    EXPECT_TRUE(sent_so_far().empty());

    obd_channel().state = ObdState::found;
    // The status says the interface polls nothing, and the turn brings the selection in line with
    // that.
    interface->answer_next(obd_status(25, 0, 0));
    obd_poll();
    EXPECT_FALSE(obd_pid_selected(0x0D)) << "the interface does not poll it";
}

TEST_F(ObdPidTableTest, TurnReadsTheMarkedRecordsInAscendingOrder) {
    link_found();
    // PIDs 0x00 and 0x0C have new data and the interface polls 0x0C, so the turn reads both, lower
    // number first.
    interface->answer_next(obd_status(25, pid_bit(0x0C) | pid_bit(0x00), pid_bit(0x0C)));
    interface->answer_next(obd_var({0x00, 0x10, 0x00, 0x00}));  // only PID 0x0C supported
    interface->answer_next(obd_var({0x1A, 0xF8}));
    obd_poll();
    EXPECT_EQ(sent_so_far(),
              (std::vector<bytes_t>{obd_request_bytes('P', 0x20), obd_request_bytes('R', 0x00),
                                    obd_request_bytes('R', 0x0C)}));
    EXPECT_EQ(obd_pid_status(0x0C), obd_pid_valid);
    EXPECT_FALSE(obd_pid_acknowledged(0x0C));
    // 0x1AF8 is 6904, and a quarter of that is 1726.
    EXPECT_FLOAT_EQ(obd_pid_value(0x0C), 1726.0f);
    EXPECT_EQ(obd_pid_status(0x00), obd_pid_valid) << "one-shot: final once requested";
}

TEST_F(ObdPidTableTest, ReplyWithoutEnoughDataIsNoValueAndKeepsTheOldOne) {
    link_found(pid_bit(0x0C));
    set_area_float(obd_pid_table()[0x0C].value, 0, 800.0f);
    // Both an empty reply and a single byte are too short for the two bytes PID 0x0C needs.
    for (const bytes_t& data : {bytes_t{}, bytes_t{0x1A}}) {
        SCOPED_TRACE(data.size());
        interface->answer_next(obd_status(25, pid_bit(0x0C), pid_bit(0x0C)));
        interface->answer_next(obd_var(data));
        obd_poll();
        EXPECT_EQ(obd_pid_status(0x0C), obd_pid_no_value);
        EXPECT_FALSE(obd_pid_acknowledged(0x0C)) << "the consumer sees the request is over";
        EXPECT_FLOAT_EQ(obd_pid_value(0x0C), 800.0f);
        // Handing the acknowledgement back lets the second pass see it drop again.
        set_obd_pid_acknowledged(0x0C, true);
    }
}

TEST_F(ObdPidTableTest, FailedPidRepliesCountTowardsTheFailureRun) {
    link_found(pid_bit(0x05));
    interface->answer_next(obd_status(25, pid_bit(0x05), pid_bit(0x05)));
    obd_poll();  // the PID read stays unanswered
    EXPECT_EQ(obd_channel().failure_run, 1);
    EXPECT_EQ(obd_pid_status(0x05), obd_pid_no_value);
}

TEST_F(ObdPidTableTest, NothingIsReadWhileTheLinkIsNotFound) {
    link_found();
    obd_channel().state = ObdState::searching;
    // PID 0x0C has new data, yet only the status request goes out.
    interface->answer_next(obd_status(33, pid_bit(0x0C), pid_bit(0x0C)));
    obd_poll();
    EXPECT_EQ(sent_so_far(), std::vector<bytes_t>{obd_request_bytes('P', 0x20)});
}

TEST_F(ObdPidTableTest, ClearItemCompletesOnTheEleventhTurnAfterItsSelection) {
    link_found(pid_bit(obd_clear_codes_item));
    select_obd_pid(obd_clear_codes_item, true);
    // Ten turns in which the interface still polls the item leave it waiting.
    for (int turn = 1; turn <= 10; ++turn) {
        interface->answer_next(obd_status(25, 0, pid_bit(obd_clear_codes_item)));
        obd_poll();
        EXPECT_EQ(obd_pid_status(obd_clear_codes_item), obd_pid_waiting) << turn;
    }
    // On the eleventh turn the interface no longer lists the item, and the item completes as
    // valid, unacknowledged and deselected.
    interface->answer_next(obd_status(25, 0, 0));
    obd_poll();
    EXPECT_EQ(obd_pid_status(obd_clear_codes_item), obd_pid_valid);
    EXPECT_FALSE(obd_pid_acknowledged(obd_clear_codes_item));
    EXPECT_FALSE(obd_pid_selected(obd_clear_codes_item));
    for (const auto& r : sent_so_far()) EXPECT_NE(r[0], 'R') << "the clear item reads nothing";
}

TEST_F(ObdPidTableTest, ClearingInvalidatesTheCodeListAndTheFrames) {
    for (unsigned item : {obd_trouble_codes_item, obd_freeze_frames_item}) {
        auto& record = obd_pid_table()[item];
        record.set(ObdPidRecord::requested, true);
        record.set(ObdPidRecord::valid, true);
        record.set(ObdPidRecord::answered, true);
    }
    // Selecting the clear item resets these flags at once, before any poll turn.
    select_obd_pid(obd_clear_codes_item, true);
    for (unsigned item : {obd_trouble_codes_item, obd_freeze_frames_item}) {
        const auto& record = obd_pid_table()[item];
        EXPECT_FALSE(record.has(ObdPidRecord::requested)) << item;
        EXPECT_FALSE(record.has(ObdPidRecord::valid)) << item;
        EXPECT_FALSE(record.has(ObdPidRecord::answered)) << item;
    }
}

TEST_F(ObdPidTableTest, FramesItemWaitsWhileFramesRemainEvenWhenNotSelected) {
    link_found(pid_bit(obd_freeze_frames_item));
    // The frames item has new data but the interface does not poll it; its reply holds 2.
    interface->answer_next(obd_status(25, pid_bit(obd_freeze_frames_item), 0));
    interface->answer_next(obd_var({2}));
    interface->stay_silent();  // the first frame does not come this turn
    obd_poll();
    EXPECT_FALSE(obd_pid_selected(obd_freeze_frames_item));
    EXPECT_EQ(obd_pid_status(obd_freeze_frames_item), obd_pid_waiting);
    const auto requests = sent(3);
    ASSERT_EQ(requests.size(), 3u);
    // After the status request and the item's own read, the turn reads 0x80 for a frame, which
    // gets no answer.
    EXPECT_EQ(requests[2], obd_request_bytes('R', 0x80));
}

TEST_F(ObdPidTableTest, AcknowledgementIsHandedBackByTheConsumer) {
    // In both calls the setter returns the state it just wrote.
    EXPECT_FALSE(set_obd_pid_acknowledged(0x06, false));
    EXPECT_FALSE(obd_pid_acknowledged(0x06));
    EXPECT_TRUE(set_obd_pid_acknowledged(0x06, true));
    EXPECT_TRUE(obd_pid_acknowledged(0x06));
}

}  // namespace
