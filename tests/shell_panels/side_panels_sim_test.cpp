// The side panels on the real serial code, fed by the controller simulator's running engine.
#include <QLabel>

#include "controller_sim/controller_sim.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "link/fuel_mode.h"
#include "link/pause.h"
#include "panels_fixture.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_meter.h"
#include "platform/message_box.h"
#include "support/sim_obd.h"
#include "support/sim_port.h"

namespace {

// These tests look at what the panels show, not at the pace of the line: the protocol's pauses
// take no time.
class SimulatedPanels : public PanelsTest {
  protected:
    // Passed to the start-up actions in connect_window, so the status label is expected to read
    // "Connected: COM5".
    static constexpr int port = 5;

    void SetUp() override {
        PanelsTest::SetUp();
        // Pauses are skipped before the simulator starts, so every exchange on the line runs
        // without waiting.
        set_pauses_skipped(true);
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    }
    void TearDown() override {
        // The window is destroyed before the simulator's port is stopped.
        form.reset();
        test_support::stop_sim_on_port(sim, port);
        PanelsTest::TearDown();
    }

    // A window on the real line, connected by the first tick as at start-up.
    void connect_window(std::uint8_t type, const char* family) {
        // The identity is set before the window exists because the first tick connects and reads
        // it.
        sim.set_identity(type, 18);
        main_form_options_t options;
        options.arguments = {"lantera", family};
        // No io hook is given, unlike in make_panels_form, so the window talks through the real
        // serial code to the simulator.
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        language(form->MenuEnglish);
        // Activation and a connect action for this port make the first TimerVisualizationTimer
        // call connect, as at start-up.
        form->PanelsState.Activated = true;
        form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
        form->TimerVisualizationTimer();
        // Stopping the timer after each tick keeps every tick in the test's hands.
        form->TimerVisualization->stop();
        ASSERT_TRUE(is_connected());
    }

    void tick() {
        form->TimerVisualizationTimer();
        form->TimerVisualization->stop();
    }

    sim::controller_sim_t sim;
};

TEST_F(SimulatedPanels, ShowTheSimulatedEngineAfterATick) {
    connect_window(sim::type_duro, "duro");
    sim.set_live_word(live_word::gas_temperature, 23);
    sim.set_live_word(live_word::reducer_temperature, 71);
    sim.set_live_word(live_word::on_gas, 1);
    // One tick reads the simulator's record into live_data; the assertion on the reducer
    // temperature makes sure the record arrived before the panel texts are compared.
    tick();
    ASSERT_EQ(live_data().words[live_word::reducer_temperature], 71u);
    EXPECT_EQ(right().EditRightPanelRedTemp->text(), QString::fromUtf8("71°C"));
    EXPECT_EQ(right().EditRightPanelGasTemp->text(), QString::fromUtf8("23°C"));
    // Expected values come from the program's own conversions (rpm, gas_pressure, injection_time),
    // so these checks hold whatever their scaling.
    EXPECT_EQ(right().EditRightPanelRPM->text(), QString::number(rpm()));
    EXPECT_EQ(right().EditRightPanelPressure->text(), pressure_text(gas_pressure()));
    // The dial takes the speed in thousands: 3000 rpm would give 3.0.
    EXPECT_DOUBLE_EQ(right().Ab180MeterRightPanelRPM->Value(), rpm() * 0.001);
    // All eight petrol and LPG time edits are compared; cylinder n sits at index n - 1.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(down().EditPetrolInjectorTime[n - 1]->text(),
                  injection_time_text(injection_time(n, true)))
            << n;
        EXPECT_EQ(down().EditLPGInjectorTime[n - 1]->text(),
                  injection_time_text(injection_time(n, false)))
            << n;
    }
    // With on_gas at 1, the LPG button's off colour is green.
    EXPECT_EQ(down().ButtonDownPanelSwitchToLPG->ColorOff(), clGreen);
    EXPECT_EQ(down().LabelDownPanelStatus->text(), "Connected: COM5");
}

TEST_F(SimulatedPanels, FuelButtonsSendTheirCommands) {
    connect_window(sim::type_duro, "duro");
    sim.set_live_word(live_word::on_gas, 0);
    tick();
    // Clearing the recorded frames makes the next frame the one the click sends; the wait allows
    // 1000 for it to arrive.
    sim.clear_frames();
    down().ButtonDownPanelSwitchToLPG->click();
    ASSERT_TRUE(sim.wait_for_frames(1, 1000));
    EXPECT_EQ(sim.frames().back().bytes.front(), 'G');
    // The clips picture on petrol asks for automatic switching.
    sim.clear_frames();
    down().ImageDownPanelClipsClick();
    ASSERT_TRUE(sim.wait_for_frames(1, 1000));
    EXPECT_EQ(sim.frames().back().bytes.front(), 'A');
    // The 'A' frame leaves the program in automatic mode.
    EXPECT_TRUE(auto_mode());
}

TEST_F(SimulatedPanels, TheLampFollowsTheControllersErrorWord) {
    connect_window(sim::type_duro, "duro");
    // A non-zero error word lights the lamp and a zero word puts it out again, each after one
    // tick.
    sim.set_live_word(live_word::current_errors, 0x0002);
    tick();
    EXPECT_TRUE(down().ShownErrors);
    EXPECT_EQ(down().AbLEDDownPanelError->Caption(), "Errors");
    sim.set_live_word(live_word::current_errors, 0);
    tick();
    EXPECT_FALSE(down().ShownErrors);
    EXPECT_EQ(down().AbLEDDownPanelError->Caption(), "No errors");
}

TEST_F(SimulatedPanels, AConnectedPikarControllerGetsThePikarArrangement) {
    connect_window(sim::type_pikar, "pikar");
    form->show();
    form->FormResize();
    EXPECT_TRUE(down().ImageDownPanelClips->isHidden());
    EXPECT_FALSE(left().GroupBoxLeftPanelOBDLambda->isHidden());
    // A pikar controller shows only the first four injector panels.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(!down().PanelInjectorTime[i]->isHidden(), i < 4) << i;
    // With the clips picture hidden, the panel before it takes the page's whole width.
    EXPECT_EQ(down().PanelDownPanelBeforeClips->width(), down().Page()->width() - 0);
}

TEST_F(SimulatedPanels, LeftPanelShowsTheCarsTrimsAndOxygenSensors) {
    // The car's OBD answers are set in the simulator before connecting, so the connection and
    // find_simulated_car meet them.
    sim.set_obd_interface(true);
    sim.set_obd_car_protocol(1, 1);
    sim.set_obd_pid(0x06, {0x90});        // short-term trim +12.5 %
    sim.set_obd_pid(0x07, {0x78});        // long-term trim -6.25 %
    sim.set_obd_pid(0x14, {0x5A, 0x80});  // bank 1 sensor 1: 0.45 V
    connect_window(sim::type_pikar, "pikar");
    ASSERT_NO_FATAL_FAILURE(test_support::find_simulated_car());
    // Raising ChangeObdConnected and refreshing is what shows the OBD groups and the car's
    // protocol text.
    form->RaiseChanges(ChangeObdConnected);
    form->RefreshPanels();
    EXPECT_FALSE(left().GroupBoxLeftPanelOBD->isHidden());
    EXPECT_FALSE(left().GroupBoxLeftPanelOBDLambda->isHidden());
    EXPECT_EQ(left().LabelLeftPanelOBDKind->text(), "CAN 500 11");

    // Polling turns until the sensors' record arrives; the refresh that follows selects the
    // bank-1 sensor, which the next turns read.
    auto obd_turn = [&] {
        obd_poll();
        form->PanelsState.LiveFlags = LiveObdPolled;
        form->UpdatePanelsLive();
    };
    for (int turn = 0; turn < 20 && obd_pid_status(0x13) != obd_pid_valid; ++turn) obd_turn();
    form->RaiseChanges(ChangeObdConnected);
    form->RefreshPanels();
    EXPECT_TRUE(obd_pid_selected(0x14));
    // Up to 30 turns wait for PID 0x14 to turn valid, then one more turn runs before the edits are
    // compared.
    for (int turn = 0; turn < 30 && obd_pid_status(0x14) != obd_pid_valid; ++turn) obd_turn();
    obd_turn();
    // Expected texts come from obd_pid_text for the same PID; the next check rules out the "-"
    // shown when there is no value.
    EXPECT_EQ(left().EditLeftPanelOBDShortTermCorrection->text(), obd_pid_text("", 0x06, 1));
    EXPECT_EQ(left().EditLeftPanelOBDLongTermCorrection->text(), obd_pid_text("", 0x07, 1));
    EXPECT_NE(left().EditLeftPanelOBDShortTermCorrection->text(), "-");
    EXPECT_EQ(left().EditLeftPanelOBDLambda[0]->text(), obd_pid_text("", 0x14, 2));
    // 0x5A is 90, and 90 / 200 gives the 0.45 V the bar is expected to show.
    EXPECT_NEAR(left().AbVBarLeftPanelOBDLambda[0]->Value(), 0.45, 0.001);
    // No bank-2 sensor on this car.
    EXPECT_EQ(left().EditLeftPanelOBDLambda[1]->text(), "-");
    // The missing sensor's bar stays at 0.
    EXPECT_EQ(left().AbVBarLeftPanelOBDLambda[1]->Value(), 0);
}

}  // namespace
