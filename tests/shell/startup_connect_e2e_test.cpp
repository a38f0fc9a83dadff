// The main loop on the real serial code against the controller simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include "controller_sim/controller_sim.h"
#include "platform/message_box.h"
#include "shell_fixture.h"
#include "support/sim_port.h"

namespace {

// Runs the main window on the real serial line, not the fixture's scripted one, against a
// controller simulator started on port 4. The duro argument selects the family, and the English
// menu and the activated panels match normal running.
class SimulatedController : public ShellTest {
  protected:
    static constexpr int port = 4;

    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
        main_form_options_t options;
        options.arguments = {"lantera", "duro"};
        // No io is given, so the form uses the real line.
        form = std::make_unique<TMainForm>(std::move(options));  // the real line
        // The tests drive each tick themselves by calling TimerVisualizationTimer.
        form->TimerVisualization->stop();
        form->MenuEnglish->trigger();
        form->PanelsState.Activated = true;
    }
    void TearDown() override {
        form.reset();
        // The form is destroyed while the simulator is still running.
        test_support::stop_sim_on_port(sim, port);
        ShellTest::TearDown();
    }

    sim::controller_sim_t sim;
};

TEST_F(SimulatedController, TheFirstTickConnectsToTheStoredPortAndTheNextPolls) {
    // The simulator's identity comes back in the window title as (S):18.
    sim.set_identity(sim::type_duro, 18);
    form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
    message_box_script_t boxes;
    // A single tick carries out StartupConnect on the stored port.
    form->TimerVisualizationTimer();
    EXPECT_TRUE(is_connected());
    EXPECT_EQ(com_port().port_number(), port);
    EXPECT_TRUE(form->windowTitle().contains(" D[(H):131 (S):18]"))
        << form->windowTitle().toStdString();
    EXPECT_TRUE(boxes.calls().empty());

    // Live data is cleared so that the next check proves a fresh record arrived.
    live_data() = LiveData{};
    form->TimerVisualizationTimer();
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_NE(live_data().words, LiveData{}.words);  // a running engine's record arrived
}

TEST_F(SimulatedController, ASilentControllerIsLostAtThe40thBadReply) {
    form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
    form->TimerVisualizationTimer();
    ASSERT_TRUE(is_connected());
    // From here on the simulator stops replying, so every poll counts as a bad reply.
    sim.inject({sim::fault_kind_t::no_reply, 1000});
    com_port().set_timing({});
    message_box_script_t boxes;
    // The scripted answer to the one box that is expected.
    boxes.answer(IDNO);
    // Ticks until a box appears, with a limit of 100 that leaves room above the 40 bad replies.
    // The timer is stopped after each tick in case the tick started it again.
    for (int tick = 0; tick < 100 && boxes.calls().empty(); ++tick) {
        form->TimerVisualizationTimer();
        form->TimerVisualization->stop();
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    // The box caption names the lost port.
    EXPECT_EQ(boxes.calls()[0].caption, "COM 4");
    EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
    // The controller identity has left the title.
    EXPECT_FALSE(form->windowTitle().contains("D[")) << form->windowTitle().toStdString();
}

}  // namespace
