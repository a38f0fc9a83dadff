/*
 * These tests cover the visualization timer tick. It alternates OBD polls and live reads through a
 * turn counter, reads mapping samples and serves start-up actions one per tick. It also handles
 * loss of the serial link or the OBD link, including while a modal dialog is open. tick() calls
 * the timer slot directly, so tests run ticks without the event loop. Dialog hooks registered
 * through RegisterDialog run inside each tick, so they can read LiveFlags before the tick clears
 * them.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/message_box.h"
#include "platform/modal_form.h"
#include "shell_fixture.h"
#include "support/failed_checks.h"
#include "support/pty_pair.h"
#include "support/when_shown.h"

namespace {

using names_t = std::vector<std::string>;

class MainLoop : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        make_form();
        log.clear();
    }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) form->TimerVisualizationTimer();
    }
    // Every tick makes a live call on each of the 11 modules, so the number of live calls divided
    // by 11 gives the ticks that reached the modules.
    int live_ticks() const { return static_cast<int>(calls("live").size()) / 11; }
};

// The counter runs 1..127 and then returns to 0. The multiples of 3 from 3 to 126 give 42 turns,
// plus the turn at 0 makes 43.
TEST(ObdTurns, AreEveryThirdTickAnd43In128Ticks) {
    std::uint8_t counter = 0;
    int turns = 0;
    std::vector<int> turn_counters;
    for (int tick = 0; tick < 128; ++tick) {
        if (next_tick_is_obd_turn(counter)) {
            ++turns;
            turn_counters.push_back(counter);
        }
    }
    EXPECT_EQ(turns, 43);
    EXPECT_EQ(counter, 0);  // wrapped back after 128 ticks
    // 126 and 0 are both turns, only two ticks apart.
    EXPECT_EQ(turn_counters[turn_counters.size() - 2], 126);
    EXPECT_EQ(turn_counters.back(), 0);
}

TEST_F(MainLoop, WithObdActiveReadsLiveDataOnTheOtherTicks) {
    set_connected(true);
    line.obd_on = true;
    std::vector<std::uint32_t> flags;
    QDialog hook_owner;
    form->RegisterDialog(dialog_id::AutodetectCOMForm, &hook_owner, nullptr,
                         [&] { flags.push_back(form->PanelsState.LiveFlags); });
    // Of 128 ticks, 43 are OBD turns and the other 85 read live data, yet the modules get a live
    // call on every tick.
    tick(128);
    EXPECT_EQ(line.obd_polls, 43);
    EXPECT_EQ(line.live_reads, 85);
    ASSERT_EQ(flags.size(), 128u);
    EXPECT_EQ(flags[0], LiveDataRead);  // counter 1
    EXPECT_EQ(flags[1], LiveDataRead);
    EXPECT_EQ(flags[2], LiveObdPolled);    // counter 3
    EXPECT_EQ(flags[127], LiveObdPolled);  // counter 0 after 126
    EXPECT_EQ(live_ticks(), 128);
}

// While OBD is inactive the counter does not move. Five ticks leave it at 2, and once OBD is on,
// the next tick raises it to 3, which is a turn.
TEST_F(MainLoop, WithObdInactiveKeepsTheTurnCounter) {
    set_connected(true);
    form->PanelsState.ObdTickCounter = 2;
    tick(5);
    EXPECT_EQ(form->PanelsState.ObdTickCounter, 2);
    EXPECT_EQ(line.obd_polls, 0);
    line.obd_on = true;
    tick(1);  // counter 3: the first OBD turn comes at the next multiple of 3
    EXPECT_EQ(line.obd_polls, 1);
}

// Mapping samples are read even with no controller connected, and then no live data is read.
TEST_F(MainLoop, ReadsAMappingSampleEvenWithoutAController) {
    form->PanelsState.MappingRunning = true;
    std::uint32_t seen = 0;
    QDialog hook_owner;
    form->RegisterDialog(dialog_id::FreesFramesForm, &hook_owner, nullptr,
                         [&] { seen = form->PanelsState.LiveFlags; });
    tick();
    EXPECT_EQ(line.mapping_reads, 1);
    EXPECT_EQ(line.live_reads, 0);
    EXPECT_EQ(seen, LiveMappingSample);
}

TEST_F(MainLoop, AFailedReadLeavesItsLiveFlagClear) {
    set_connected(true);
    form->PanelsState.MappingRunning = true;
    line.live_ok = false;
    line.mapping_ok = false;
    // Starting from a non-zero value shows that the hook ran and that both failed reads left
    // LiveFlags at 0.
    std::uint32_t seen = 0xFF;
    QDialog hook_owner;
    form->RegisterDialog(dialog_id::FreesFramesForm, &hook_owner, nullptr,
                         [&] { seen = form->PanelsState.LiveFlags; });
    tick();
    EXPECT_EQ(seen, 0u);
}

// Each tick takes one start-up action and does nothing else. The first goes full screen and leaves
// StartupConnect pending. The second attempts the silent connect to port 0, which fails with no
// box and resets the modules. Only the third tick is a normal live tick.
TEST_F(MainLoop, ServesOneStartupActionPerTickAndNothingElse) {
    set_connected(true);
    form->PanelsState.StartupActions =
        with_startup_port(StartupFullScreen | StartupConnect, 0);  // port 0 opens nothing
    form->PanelsState.BoundsBeforeFullScreen = {10, 20, 650, 500};
    form->PanelsState.Activated = true;  // start-up actions come after the first activation
    message_box_script_t boxes;
    tick();
    EXPECT_TRUE(form->MenuFullScreenMode->isChecked());
    EXPECT_EQ(form->PanelsState.StartupActions & (StartupFullScreen | StartupConnect),
              StartupConnect);
    EXPECT_EQ(line.live_reads, 0);
    EXPECT_TRUE(log.empty());
    tick();
    // The silent connection failed: no message, the modules were reset, nothing was polled.
    EXPECT_EQ(form->PanelsState.StartupActions & StartupConnect, 0);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(calls("reset").size(), 11u);
    EXPECT_EQ(line.live_reads, 0);
    EXPECT_TRUE(calls("live").empty());
    tick();
    EXPECT_EQ(live_ticks(), 1);
}

// Opens a pseudo-terminal as port 3 and marks the link connected. Live reads fail, so every tick
// adds one bad reply.
class LinkLoss : public MainLoop {
  protected:
    void SetUp() override {
        MainLoop::SetUp();
        pty.publish_as_port(3);
        ASSERT_TRUE(com_port().open(3));
        set_connected(true);
        line.live_ok = false;
        form->LocalizedTexts.ObdLostText = "obd lost";
        form->LocalizedTexts.ObdLostCaption = "OBD";
    }
    void TearDown() override {
        ::unsetenv("LANTERA_COM3");
        MainLoop::TearDown();
    }
    test_support::pty_pair_t pty;
};

TEST_F(LinkLoss, NothingHappensAfter39BadReplies) {
    message_box_script_t boxes;
    tick(39);
    EXPECT_EQ(bad_reply_count(), 39);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(com_port().is_open());
    EXPECT_TRUE(calls("reset").empty());
}

// The 40th bad reply asks once, with "COM 3" as the caption. It closes the port, disconnects,
// zeroes the count and resets all 11 modules, with every Parameters pass carrying both Reload and
// ObdReset.
TEST_F(LinkLoss, The40thBadReplyResetsTheModulesAndAsksOnce) {
    LinkLostQuestion = "link lost?";
    message_box_script_t boxes;
    boxes.answer(IDNO);
    tick(40);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "link lost?");
    EXPECT_EQ(boxes.calls()[0].caption, "COM 3");
    EXPECT_EQ(boxes.calls()[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(com_port().is_open());
    EXPECT_FALSE(is_connected());
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_EQ(calls("reset").size(), 11u);
    for (std::uint32_t changes : recorder(module_id::Parameters).pass_changes)
        EXPECT_EQ(changes & (ChangeReload | ChangeObdReset), ChangeReload | ChangeObdReset);
    // Answered No: unconnected, the timer runs, and the next ticks ask nothing.
    EXPECT_TRUE(form->TimerVisualization->isActive());
    // Stops the real timer so only the manual ticks run. Being disconnected, they ask nothing
    // more.
    form->TimerVisualization->stop();
    tick(5);
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// A message box that looks at the open dialog when it is shown.
struct watching_box_t : message_box_service_t {
    QPointer<QDialog> dialog;
    bool dialog_visible_when_asked = false;
    int answer = IDNO;
    message_box_service_t* previous = set_message_box_service(this);
    ~watching_box_t() override { set_message_box_service(previous); }
    int show(const QString&, const QString&, unsigned) override {
        dialog_visible_when_asked = dialog && dialog->isVisible();
        return answer;
    }
};

TEST_F(LinkLoss, ClosesTheOpenDialogWithCancelAfterTheQuestion) {
    TModalForm dialog;
    watching_box_t box;
    box.dialog = &dialog;
    // The 39 preset failures make the single tick run inside the dialog the 40th bad reply.
    test_support::count_failed_checks(39);
    when_shown(&dialog, [&] { tick(); });  // the tick comes inside the dialog
    const int result = form->ShowModalForm(&dialog);
    // The question is asked while the dialog is still visible, and the dialog then ends with
    // Cancel. CurrentModalForm still points at it after ShowModalForm returns.
    EXPECT_TRUE(box.dialog_visible_when_asked);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(form->PanelsState.CurrentModalForm, &dialog);
}

TEST_F(LinkLoss, AYesPostsThePortAutodetection) {
    message_box_script_t boxes;
    boxes.answer(IDYES);
    tick(40);
    EXPECT_EQ(boxes.calls().size(), 1u);
    form->TimerVisualization->stop();
    // Clearing the log means the resets counted next come only from the autodetection posted by
    // the Yes answer.
    log.clear();
    // The autodetection starts after the tick, from the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls("reset").size(), 11u);
}

TEST_F(MainLoop, AnObdLossOnAnObdTurnReportsRestartsAndRefreshesWithoutLiveTicks) {
    set_connected(true);
    line.obd_on = true;
    form->LocalizedTexts.ObdLostText = "obd lost";
    form->LocalizedTexts.ObdLostCaption = "OBD";
    line.on_obd_poll = [this] { line.obd_state_now = ObdState::lost; };
    message_box_script_t boxes;
    // The counter starts at 0, so ticks 1 and 2 read live data and tick 3 is the OBD turn.
    tick(2);  // two normal turns
    log.clear();
    tick();  // the OBD turn that finds the link lost
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "obd lost");
    EXPECT_EQ(boxes.calls()[0].caption, "OBD");
    EXPECT_EQ(boxes.calls()[0].flags, static_cast<unsigned>(MB_OK));
    // The OBD channel is switched off and then on again. In place of live calls and resets, one
    // refresh pass carrying ObdReset runs, and the controller link stays connected.
    EXPECT_EQ(line.set_obd_active_calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(calls("live").empty());
    EXPECT_TRUE(calls("reset").empty());
    EXPECT_EQ(calls("refresh").size(), 11u);
    EXPECT_EQ(recorder(module_id::Diagnostic).pass_changes.back() & ChangeObdReset, ChangeObdReset);
    EXPECT_TRUE(is_connected());
    // The next tick is a normal turn that starts with no live flag left over.
    line.on_obd_poll = nullptr;
    line.obd_state_now = ObdState::found;
    std::uint32_t seen = 0xFF;
    QDialog hook_owner;
    form->RegisterDialog(dialog_id::FreesFramesForm, &hook_owner, nullptr,
                         [&] { seen = form->PanelsState.LiveFlags; });
    form->TimerVisualization->stop();
    tick();
    EXPECT_EQ(seen, LiveDataRead);
}

TEST_F(MainLoop, AnObdLossClosesTheOpenDialogWithCancel) {
    line.obd_on = true;
    // With the counter at 2, the first tick inside the dialog is an OBD turn and finds the link
    // lost.
    form->PanelsState.ObdTickCounter = 2;
    line.on_obd_poll = [this] { line.obd_state_now = ObdState::lost; };
    TModalForm dialog;
    watching_box_t box;
    box.dialog = &dialog;
    box.answer = IDOK;
    when_shown(&dialog, [&] { tick(); });
    EXPECT_EQ(form->ShowModalForm(&dialog), mrCancel);
    EXPECT_TRUE(box.dialog_visible_when_asked);
}

}  // namespace
