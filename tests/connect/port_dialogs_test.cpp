// The Port menu's dialogs: the highest port and the port autodetection.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "connect_fixture.h"
#include "platform/num_edit.h"
#include "shell/com_port_forms.h"
#include "support/pty_pair.h"

namespace {

class PortDialogs : public ConnectTest {
  protected:
    TChooseLastCOMForm& last_port() {
        return *dialog<TChooseLastCOMForm>(dialog_id::ChooseLastCOMForm);
    }
    TAutodetectCOMForm& autodetect() {
        return *dialog<TAutodetectCOMForm>(dialog_id::AutodetectCOMForm);
    }
    // Opens the last-port dialog, types `text` and presses `button`.
    void choose_last_port(const QString& text, bool ok) {
        TChooseLastCOMForm& d = last_port();
        when_shown(&d, [&d, text, ok] {
            d.NumEditMaxPort->setText(text);
            (ok ? d.ButtonOK : d.ButtonCancel)->click();
        });
        form->MenuSetLastPort->trigger();
        EXPECT_EQ(form->PanelsState.CurrentModalForm, &d);
    }
};

TEST_F(PortDialogs, HoldTheLastPortBetween8And256) {
    make_window();
    struct case_t {
        const char* typed;
        int port;
    };
    for (const case_t& c : {case_t{"300", 256}, case_t{"3", 8}, case_t{"12", 12}}) {
        choose_last_port(c.typed, true);
        EXPECT_EQ(last_port().result(), mrOk);
        EXPECT_EQ(form->GetLastPort(), c.port) << c.typed;
        EXPECT_EQ(last_port().TrackBarPort->value(), c.port) << c.typed;
        EXPECT_EQ(last_port().NumEditMaxPort->text(), QString::number(c.port));
        EXPECT_EQ(form->MenuCOMLast->text(), "COM" + QString::number(c.port));
    }
}

TEST_F(PortDialogs, CancelKeepsTheLastPortShownWhenTheDialogOpened) {
    make_window();
    form->SetLastPort(20);
    TChooseLastCOMForm& d = last_port();
    when_shown(&d, [&d] {
        d.TrackBarPort->setValue(100);
        EXPECT_EQ(d.NumEditMaxPort->ValueAsInt(), 100);  // the edit follows the track bar
        d.ButtonCancel->click();
    });
    form->MenuSetLastPort->trigger();
    EXPECT_EQ(form->GetLastPort(), 20);
    EXPECT_EQ(d.TrackBarPort->value(), 20);
}

TEST_F(PortDialogs, ChecksTheLastPortItemOnlyWhileItsPortIsOpen) {
    publish(12, sim.device_path());
    make_window();
    choose_last_port("12", true);
    EXPECT_EQ(form->MenuCOMLast->text(), "COM12");
    EXPECT_FALSE(form->MenuCOMLast->isChecked());

    message_box_script_t boxes;
    form->MenuCOMLast->trigger();
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(com_port().port_number(), 12);
    EXPECT_TRUE(form->MenuCOMLast->isChecked());

    form->MenuCOM3->trigger();
    ASSERT_TRUE(is_connected());
    EXPECT_FALSE(form->MenuCOMLast->isChecked());
    EXPECT_TRUE(form->MenuCOM3->isChecked());
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PortDialogs, AutodetectionFindsTheControllerBehindMissingAndSilentPorts) {
    test_support::pty_pair_t silent;
    publish(1, "/nonexistent/lantera-port");
    publish(2, silent.device());
    make_window();
    // The silent port is asked three times, each listened for through its reach: a short wait
    // keeps that short, while the controller's replies still make it on a busy machine.
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(150)});
    form->SetLastPort(8);
    message_box_script_t boxes;
    when_shown(
        &autodetect(), [] {}, -99, 60000);  // a watchdog only: the ticks do the work
    form->TimerVisualization->start();
    form->MenuAutodetect->trigger();
    form->TimerVisualization->stop();

    EXPECT_EQ(autodetect().result(), mrCancel);
    EXPECT_FALSE(autodetect().isVisible());
    EXPECT_EQ(form->PanelsState.CurrentModalForm, &autodetect());
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(com_port().port_number(), sim_port);
    EXPECT_EQ(autodetect().EditProbingPort->text(), "COM 3");
    EXPECT_TRUE(form->MenuCOM3->isChecked());
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
}

TEST_F(PortDialogs, AutodetectionGoesRoundThePortsAndWaitsAfterTooManyMissingOnes) {
    for (int port = 1; port <= 8; ++port) publish(port, "/nonexistent/lantera-port");
    make_window();
    form->SetLastPort(8);
    TAutodetectCOMForm& d = autodetect();
    int after_first = 0, failures_first = 0, after_second = 0;
    when_shown(&d, [&] {
        EXPECT_EQ(d.EditProbingPort->text(), "COM 0");
        d.AutodetectStep();
        // 21 ports that cannot be opened in one pass: 1-8, 1-8, 1-5.
        after_first = d.ProbingPort();
        failures_first = d.Failures();
        d.AutodetectStep();
        after_second = d.ProbingPort();
        // The controller appears on the port after the next.
        publish(7, sim.device_path());
        d.AutodetectStep();
    });
    message_box_script_t boxes;
    form->MenuAutodetect->trigger();
    EXPECT_EQ(after_first, 5);
    EXPECT_EQ(failures_first, 21);
    EXPECT_EQ(after_second, 6);
    EXPECT_EQ(d.result(), mrCancel);
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(com_port().port_number(), 7);
    EXPECT_TRUE(boxes.calls().empty());
}

// A step asks one question at most and waits one read wait, so the window takes its input
// between them. A silent port gets three identifications, each listened for by the steps after it
// until its reply can no longer come, and is let go after the third; the step that opens it again
// listens for that one still owed rather than ask: what the line owes outlives the port's closing.
TEST_F(PortDialogs, AutodetectionAsksASilentPortOnceATick) {
    publish(1, sim.device_path());
    for (int port = 2; port <= 8; ++port) publish(port, "/nonexistent/lantera-port");
    sim.set_line_failure({sim::line_mode_t::silent, 0, 0, 'I'});
    make_window();
    com_port().set_timing(line_timing_t{});  // nothing answers: the short read wait will do
    form->SetLastPort(8);
    TAutodetectCOMForm& d = autodetect();
    std::vector<std::size_t> asked;
    std::vector<unsigned> waits;
    std::vector<bool> open;
    when_shown(&d, [&] {
        sim.clear_frames();
        const unsigned waits_before = com_port().waits_run_out();
        // Until the port is let go, then one step more, which goes round the missing ports back
        // to the silent one.
        const std::size_t most_steps = 3 * (line_model_t::controller_listens + 1);
        bool let_go = false;
        for (std::size_t step = 1; step <= most_steps; ++step) {
            d.AutodetectStep();
            EXPECT_EQ(d.ProbingPort(), 1);
            EXPECT_TRUE(sim.wait_until_idle(5000));
            asked.push_back(sim.frames().size());
            waits.push_back(com_port().waits_run_out() - waits_before);
            open.push_back(com_port().is_open());
            if (let_go) break;
            let_go = !com_port().is_open();
        }
        d.ButtonCancel->click();
    });
    message_box_script_t boxes;
    form->MenuAutodetect->trigger();
    ASSERT_GE(asked.size(), 5u);
    const std::size_t steps = asked.size();
    for (std::size_t k = 0; k < steps; ++k) {
        EXPECT_EQ(waits[k], k + 1) << "step " << k + 1;
        const std::size_t before = k == 0 ? 0 : asked[k - 1];
        EXPECT_LE(asked[k] - before, 1u) << "step " << k + 1;
        EXPECT_EQ(open[k], k != steps - 2) << "step " << k + 1;
    }
    EXPECT_EQ(asked.front(), 1u);
    EXPECT_EQ(asked[steps - 2], 3u);
    EXPECT_EQ(asked.back(), 3u);  // opened again: listens for the third, still owed
    EXPECT_FALSE(com_port().is_open());
    EXPECT_FALSE(is_connected());
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PortDialogs, CancelEndsTheAutodetection) {
    make_window();
    TAutodetectCOMForm& d = autodetect();
    when_shown(&d, [&d] { d.ButtonCancel->click(); });
    form->MenuAutodetect->trigger();
    EXPECT_EQ(d.result(), mrCancel);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
}

TEST_F(PortDialogs, ShowTheirTextsInTheCurrentLanguage) {
    make_window();
    EXPECT_EQ(last_port().windowTitle(), "Set last port");
    EXPECT_EQ(last_port().ButtonOK->text(), "OK");
    EXPECT_EQ(last_port().ButtonCancel->text(), "Cancel");
    EXPECT_EQ(autodetect().windowTitle(), "COM port autodetection");
    EXPECT_EQ(autodetect().LabelProbingPort->text(), "Testing port :");
    form->MenuPolish->trigger();
    EXPECT_EQ(autodetect().LabelProbingPort->text(), QString::fromUtf8("Testuję port :"));
    EXPECT_EQ(last_port().ButtonOK->text(), QString::fromUtf8("Wprowadź"));
}

}  // namespace
