// The freeze-frame window against the simulator's car: the wait panel while the frames are read,
// the frames' codes and values, a frame without a PID, no frames at all, and choosing the frame
// of a trouble code when the list still holds an earlier read's codes.
#include <QLabel>

#include "diagnostics/obd_texts.h"
#include "obd_windows_fixture.h"

namespace {

class FreezeFrameWindow : public ObdWindowsTest {
  protected:
    // Three codes with a frame each: the first at idle, the second without vehicle speed, the
    // third at 2000 RPM.
    void store_three_frames() {
        sim.set_obd_trouble_codes({0x0300, 0x0133, 0x4420});
        std::vector<std::vector<std::uint8_t>> frames;
        frames.push_back(sim.obd_freeze_frame(0x0300));
        sim.set_obd_pid(0x0D, {});
        frames.push_back(sim.obd_freeze_frame(0x0133));
        sim.set_obd_pid(0x0D, {0x32});
        sim.set_obd_pid(0x0C, {0x1F, 0x40});
        frames.push_back(sim.obd_freeze_frame(0x4420));
        sim.set_obd_freeze_frames(frames);
    }

    // What reading the trouble codes starts: the list, then the frames.
    void read_codes() {
        select_obd_pid(obd_trouble_codes_item, false);
        select_obd_pid(obd_freeze_frames_item, false);
        select_obd_pid(obd_trouble_codes_item, true);
        select_obd_pid(obd_freeze_frames_item, true);
    }

    QString value(const char* name) {
        return frames_window()->PanelReads->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QStringList codes() {
        QStringList out;
        for (int i = 0; i < frames_window()->ComboBoxDTC->count(); ++i)
            out << frames_window()->ComboBoxDTC->itemText(i);
        return out;
    }
    void choose(int entry) {
        frames_window()->ComboBoxDTC->setCurrentIndex(entry);
        frames_window()->ComboBoxDTCChange();
    }
};

TEST_F(FreezeFrameWindow, WaitPanelThenTheFramesOneByOne) {
    store_three_frames();
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    TFreesFramesForm* w = frames_window();
    read_codes();
    std::vector<int> spinner;
    bool waited = false;
    when_shown(w, [&] {
        tick();
        waited = w->PanelWaitFor->isVisible() && !w->PanelReads->isVisible();
        // While the count is unknown the spinner stands in the gauge's place.
        if (!w->CGaugeProgress->isVisible()) {
            EXPECT_EQ(w->LabelProgress->x(), 232);
        }
        tick_until([&] {
            if (w->PanelWaitFor->isVisible()) spinner.push_back(w->LabelProgress->Digit());
            return w->PanelReads->isVisible();
        });
        EXPECT_EQ(codes(), (QStringList{"P0300", "P0133", "C0420"}));
        EXPECT_EQ(w->ComboBoxDTC->currentIndex(), 0);
        EXPECT_EQ(value("EditEngineRevolutions"), "820.00");
        EXPECT_EQ(value("EditVehicleSpeed"), "0");
        EXPECT_EQ(value("EditCoolantTemp"), "83");
        EXPECT_EQ(value("EditOxygenSensorB1S1Volt"), "0.450");
        EXPECT_EQ(value("EditOxygenSensorB2S1Volt"), "-");  // the car has no bank 2
        expect_no_layout_faults(w, "freeze_frame");
        choose(1);
        EXPECT_EQ(value("EditVehicleSpeed"), "-");
        choose(2);
        EXPECT_EQ(value("EditEngineRevolutions"), "2000.00");
        EXPECT_EQ(value("EditVehicleSpeed"), "50");
        w->ButtonPanelReadsClose->click();
    });
    show_freeze_frame_window(*form);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(w->isVisible());
    for (std::size_t i = 1; i < spinner.size(); ++i)
        EXPECT_EQ(spinner[i], (spinner[i - 1] + 1) % 4);
}

TEST_F(FreezeFrameWindow, CodesWithoutFramesShowTheNoDataPanel) {
    sim.set_obd_trouble_codes({0x0300});
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    read_codes();
    ASSERT_TRUE(tick_until([] { return obd_pid_status(obd_freeze_frames_item) == obd_pid_valid; }));
    TFreesFramesForm* w = frames_window();
    when_shown(w, [&] {
        tick();
        EXPECT_TRUE(w->PanelNoReads->isVisible());
        EXPECT_FALSE(w->PanelReads->isVisible());
        w->ButtonPanelNoReadsClose->click();
    });
    // A code without a frame: the caller is told, the window opens all the same.
    EXPECT_FALSE(choose_freeze_frame(*form, 0));
    show_freeze_frame_window(*form);
}

TEST_F(FreezeFrameWindow, ChoosingACodeRefillsAnOutdatedListFirst) {
    store_three_frames();
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    TFreesFramesForm* w = frames_window();
    read_codes();
    ASSERT_TRUE(tick_until([] { return freeze_frames_progress() == 100; }));
    ASSERT_TRUE(choose_freeze_frame(*form, 2));
    EXPECT_EQ(w->ComboBoxDTC->currentText(), "C0420");

    // The car now keeps one frame only; the list still shows the three of the last read.
    sim.set_obd_freeze_frames({sim.obd_freeze_frame(0x4420)});
    read_codes();
    ASSERT_TRUE(
        tick_until([] { return freeze_frame_count() == 1 && freeze_frames_progress() == 100; }));
    ASSERT_EQ(obd_dtc_count(), 3);
    ASSERT_TRUE(choose_freeze_frame(*form, 2));
    EXPECT_EQ(codes(), QStringList{"C0420"});
    EXPECT_EQ(w->ComboBoxDTC->currentIndex(), 0);
    EXPECT_EQ(value("EditEngineRevolutions"), "2000.00");
    // No row: nothing is chosen and the window opens.
    EXPECT_TRUE(choose_freeze_frame(*form, -1));
    // Windows that know the window only by its registry entry reach it the same way.
    bool has_frame = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(form->Dialog(dialog_id::FreesFramesForm),
                                          "ShowFreezeFrameFor", Q_RETURN_ARG(bool, has_frame),
                                          Q_ARG(int, 2)));
    EXPECT_TRUE(has_frame);
}

TEST_F(FreezeFrameWindow, HiddenWindowIgnoresTheTicks) {
    store_three_frames();
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    read_codes();
    ASSERT_TRUE(tick_until([] { return freeze_frames_progress() == 100; }));
    TFreesFramesForm* w = frames_window();
    EXPECT_TRUE(w->PanelReads->isHidden() && w->PanelWaitFor->isHidden() &&
                w->PanelNoReads->isHidden());
    EXPECT_EQ(w->ComboBoxDTC->count(), 0);
}

// A status text stays whole in the face a new language gives its panel, though the text itself
// changes only when a frame is shown again.
TEST_F(FreezeFrameWindow, StatusTextsStayWholeInANewLanguagesFace) {
    // System 1 closed loop with a fault in the feedback, system 2 open loop on deceleration.
    sim.set_obd_pid(0x03, {0x10, 0x04});
    sim.set_obd_trouble_codes({0x0171});
    sim.set_obd_freeze_frames({sim.obd_freeze_frame(0x0171)});
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    read_codes();
    ASSERT_TRUE(tick_until([] { return freeze_frames_progress() == 100; }));
    TFreesFramesForm* w = frames_window();
    when_shown(w, [&] {
        tick();
        ASSERT_TRUE(w->PanelReads->isVisible());
        EXPECT_EQ(value("EditFuelSystemStatus1"), FuelSystemStatusTexts[4]);
        EXPECT_EQ(value("EditFuelSystemStatus2"), FuelSystemStatusTexts[2]);
        expect_no_layout_faults(w, "freeze_frame_english");
        form->MenuThai->trigger();
        for (QLabel* panel : w->TextPanels) EXPECT_EQ(panel->font().family(), "Loma");
        expect_no_layout_faults(w, "freeze_frame_thai_face");
        w->ButtonPanelReadsClose->click();
    });
    show_freeze_frame_window(*form);
}

}  // namespace
