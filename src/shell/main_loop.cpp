// The visualisation timer's tick: the program's main loop, every 100 ms on the user-interface
// thread (also inside modal dialogs and message boxes, which run their own event loops).
#include <QTimer>

#include "diagnostics/obd_channel.h"
#include "link/com_port.h"
#include "link/frames.h"
#include "link/line_use.h"
#include "platform/message_box.h"
#include "platform/modal_form.h"
#include "shell/main_form.h"

void TMainForm::TimerVisualizationTimer() {
    PanelsState_t& s = PanelsState;

    // The first ticks carry out the start-up actions, one per tick, and do nothing else.
    if (s.StartupActions & StartupFullScreen) {
        s.StartupActions &= ~StartupFullScreen;
        SetOuterBounds(s.BoundsBeforeFullScreen);
        MenuFullScreenModeClick();
        return;
    }
    if (s.StartupActions & StartupConnect) {
        // Cleared first: connecting may run an event loop in which the next tick comes.
        s.StartupActions &= ~StartupConnect;
        if (!ConnectToPort(startup_port(s.StartupActions), false))
            PostMenuCommand(&TMainForm::MenuAutodetectClick);
        return;
    }

    // A tick that comes while an exchange holds the line leaves the line to it. Within the turn a
    // side out of step gets its barrier before its request; once a read failed, the rest of the
    // turn is left to a later tick.
    if (!line_free_for_turn()) return;

    const bool obd_turn = io_.obd_active() && next_tick_is_obd_turn(s.ObdTickCounter);
    {
        const line_turn_t turn;
        if (!obd_turn) {
            const auto pressures = [&] {
                if (s.MappingRunning && io_.read_mapping_pressures())
                    s.LiveFlags |= LiveMappingSample;
            };
            const auto live = [&] {
                if (io_.is_connected() && io_.read_live_data()) s.LiveFlags |= LiveDataRead;
            };
            // A turn ends at its first failed read: after one that left a request, the next
            // turn starts with the live record, so neither starves while the line fails.
            if (live_first_) {
                live();
                pressures();
            } else {
                pressures();
                live();
            }
            live_first_ = s.MappingRunning && turn.left() && !live_first_;
        } else {
            io_.obd_poll();
            s.LiveFlags |= LiveObdPolled;
        }
    }
    if (obd_turn && io_.obd_state() == ObdState::lost) {
        ObdLostPath();
        return;
    }
    UpdatePanelsLive();
    if (io_.link_lost()) LinkLostPath();
}

// The OBD link is gone; the controller link stays, so the modules are refreshed, not reset.
void TMainForm::ObdLostPath() {
    TimerVisualization->stop();
    message_box(LocalizedTexts.ObdLostText, LocalizedTexts.ObdLostCaption, MB_OK);
    // A dialog still open closes with Cancel, so nothing the user did not confirm is applied.
    end_modal_if_visible(PanelsState.CurrentModalForm, mrCancel);
    io_.set_obd_active(false);
    io_.set_obd_active(true);
    RaiseChanges(ChangeObdReset | ChangeObdLost);
    RefreshPanels();
    // No live tick ran, so nothing of this tick may reach the next one.
    PanelsState.LiveFlags = 0;
    TimerVisualization->start();
}

void TMainForm::LinkLostPath() {
    TimerVisualization->stop();
    RaiseChanges(ChangeObdReset | ChangeReload | ChangeLinkLost);
    ResetPanels();  // closes the port and resets the image and the OBD side
    const QString caption = "COM " + QString::number(com_port().port_number());
    const int answer = message_box(LinkLostQuestion, caption, MB_YESNO | MB_ICONQUESTION);
    end_modal_if_visible(PanelsState.CurrentModalForm, mrCancel);
    if (answer == IDYES) PostMenuCommand(&TMainForm::MenuAutodetectClick);
    TimerVisualization->start();
}
