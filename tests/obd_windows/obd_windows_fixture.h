// The main window with the OBD windows (the OBD readings tab, the OBD protocol window and the
// freeze-frame window) on the real serial code, with the controller simulator's car as COM3.
// The tests tick the main loop themselves; a modal window is worked from inside its own loop.
#pragma once

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <functional>

#include "connect_fixture.h"
#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "obd_windows/autodetect_obd_form.h"
#include "obd_windows/frees_frames_form.h"
#include "obd_windows/obd_readings_tab.h"
#include "obd_windows/obd_windows.h"
#include "platform/ab_label.h"
#include "platform/gauge.h"
#include "support/layout_faults.h"
#include "support/line_timing.h"

class ObdWindowsTest : public ConnectTest {
  protected:
    void TearDown() override {
        set_obd_active(false);
        ConnectTest::TearDown();
    }

    // The window as start-up makes it, with the OBD windows, in English.
    void make_obd_window() {
        main_form_options_t options;
        options.arguments = {"lantera", "duro"};
        options.modules[static_cast<int>(module_id::OBDReadings)] = make_obd_readings_tab;
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        startup_plan_t plan;
        add_obd_windows(plan);
        for (const window_factory_t& make : plan.dialogs)
            if (make) make(*form);
        trash->GetLocalization().current_language().clear();
        form->MenuEnglish->trigger();
        form->PanelsState.Activated = true;
    }

    TAutodetectOBDForm* autodetect() const {
        return dialog<TAutodetectOBDForm>(dialog_id::AutodetectOBDForm);
    }
    TFreesFramesForm* frames_window() const { return freeze_frame_window(*form); }
    obd_readings_tab_t& tab() const {
        return dynamic_cast<obd_readings_tab_t&>(form->Module(module_id::OBDReadings));
    }

    // One tick of the main loop, as the timer would run it.
    void tick() {
        form->TimerVisualizationTimer();
        form->TimerVisualization->stop();
    }
    // Ticks until the condition holds; false when it still does not after max_ticks.
    bool tick_until(const std::function<bool()>& done, int max_ticks = 600) {
        for (int i = 0; i < max_ticks && !done(); ++i) tick();
        return done();
    }

    // Inside the protocol window: ticks until it is done or has failed, then closes it.
    void run_to_the_end(TAutodetectOBDForm& w) {
        tick_until([&w] { return w.Phase() >= TAutodetectOBDForm::done; }, 3000);
        phase_seen = w.Phase();
        text_seen = w.LabelInformation->text();
        if (w.Phase() == TAutodetectOBDForm::failed)
            expect_no_layout_faults(&w, "autodetect_failed");
        w.ButtonClose->click();
    }
    // The next showing of the protocol window runs `inside` from its modal loop.
    void when_protocol_window_shown(std::function<void(TAutodetectOBDForm&)> inside) {
        TAutodetectOBDForm* w = autodetect();
        when_shown(w, [w, inside] { inside(*w); });
    }

    // Connects through the Port menu; the protocol autodetection that the main frame starts
    // afterwards runs in its window, worked by `inside` (by default to its end).
    void connect_and_autodetect(std::function<void(TAutodetectOBDForm&)> inside = {}) {
        sim.set_identity(sim::type_duro, 18);
        make_obd_window();
        message_box_script_t boxes;
        form->MenuCOM3->trigger();
        ASSERT_TRUE(is_connected());
        if (!inside) inside = [this](TAutodetectOBDForm& w) { run_to_the_end(w); };
        when_protocol_window_shown(inside);
        // The posted menu command runs the window.
        QCoreApplication::processEvents();
        ASSERT_TRUE(boxes.calls().empty());
    }

    // The widget as it is on screen now has no layout fault.
    static void expect_no_layout_faults(QWidget* widget, const QString& name,
                                        int min_pixels = test_support::min_text_pixels) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(widget->grab().toImage().isNull());
        test_support::report_layout_faults(
            test_support::window_layout_faults(widget, name, {}, min_pixels));
    }

    int phase_seen = -1;
    QString text_seen;
};
