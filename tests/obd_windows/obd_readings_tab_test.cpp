// The OBD readings tab against the simulator's car: the boxes follow the PID selection, at most
// four readings are ticked, the interface is told to poll what is ticked, the values and the
// VIN show, and leaving the tab (or losing OBD) gives the selection back.
#include <QCheckBox>
#include <QLabel>
#include <set>

#include "diagnostics/obd_texts.h"
#include "obd_windows_fixture.h"
#include "window_pictures/window_tour.h"

namespace {

class ObdReadings : public ObdWindowsTest {
  protected:
    void SetUp() override {
        ObdWindowsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
        form->ShowTab("TabOBDReadings");
    }

    QCheckBox* box(unsigned pid) { return tab().ObdReadingControls.at(pid).first; }
    QLabel* panel(const char* name) {
        return form->TabOBDReadings->findChild<QLabel*>(QString::fromLatin1(name));
    }
    std::set<unsigned> ticked() {
        std::set<unsigned> out;
        for (auto& [pid, entry] : tab().ObdReadingControls)
            if (entry.first->isChecked()) out.insert(pid);
        return out;
    }
    // The PIDs the interface polls, among those the tab offers.
    std::set<unsigned> polled() {
        std::set<unsigned> out;
        for (auto& [pid, entry] : tab().ObdReadingControls)
            if (sim.obd_enabled_mask() & (1u << pid)) out.insert(pid);
        return out;
    }
    bool polling(const std::set<unsigned>& pids) {
        return tick_until([&] { return polled() == pids; }, 300);
    }
    // The window at 800 x 600: its inside, or, `whole`, the window with its frame, as on an
    // 800 x 600 screen.
    void show_at_800x600(bool whole = false) {
        form->show();
        size_main_window(*form, {800, 600}, whole);
    }
};

// The simulated car has its fuel trims on bank 1, which the program reads in the background.
TEST_F(ObdReadings, ShowsTheBackgroundReadingsTickedAndTheUnsupportedOnesDisabled) {
    EXPECT_EQ(ticked(), (std::set<unsigned>{0x06, 0x07}));
    EXPECT_TRUE(box(0x0C)->isEnabled());
    EXPECT_FALSE(box(0x0A)->isEnabled());  // no fuel pressure
    EXPECT_FALSE(box(0x08)->isEnabled());  // no bank 2
    EXPECT_EQ(tab().EditOBDReadVIN->text(), " TMBZZZ1Z0X2000001");
    // Every control of the page has its row and stays inside the page.
    for (const std::string& problem : form->PanelsState.Layout.Problems)
        EXPECT_EQ(problem.find("OBDRead"), std::string::npos) << problem;
}

TEST_F(ObdReadings, FifthTickUnticksTheOldestAndThePollingFollows) {
    box(0x0C)->setChecked(true);
    box(0x0D)->setChecked(true);
    EXPECT_EQ(ticked(), (std::set<unsigned>{0x06, 0x07, 0x0C, 0x0D}));
    box(0x14)->setChecked(true);
    // The refresh ticked in ascending order, so 0x06 was ticked longest ago.
    EXPECT_EQ(ticked(), (std::set<unsigned>{0x07, 0x0C, 0x0D, 0x14}));
    ASSERT_TRUE(polling({0x07, 0x0C, 0x0D, 0x14}));
    ASSERT_TRUE(
        tick_until([&] { return panel("EditOBDReadEngineRevolutions")->text() == "820.00"; }));
    EXPECT_EQ(panel("EditOBDReadVehicleSpeed")->text(), "0");
    EXPECT_EQ(panel("EditOBDReadOxygenSensorB1S1Volt")->text(), "0.450");
    EXPECT_EQ(panel("EditOBDReadOxygenSensorB1S1Perc")->text(), "0.00");
    EXPECT_EQ(panel("EditOBDReadFuelTrimShortTermB1")->text(), "-");  // no longer read

    // Leaving the tab gives the background readings back.
    form->ShowTab("TabParameters");
    std::set<unsigned> background{0x06, 0x07};
    if (obd_o2_sensors().bank1_pid < 32) background.insert(obd_o2_sensors().bank1_pid);
    EXPECT_EQ(ticked(), background);
    EXPECT_TRUE(polling(background));
}

TEST_F(ObdReadings, TheLastTickedReadingCannotBeUnticked) {
    for (unsigned pid : {0x06u, 0x07u}) box(pid)->setChecked(false);
    EXPECT_EQ(ticked(), (std::set<unsigned>{0x07}));
    EXPECT_EQ(tab().ObdCheckedOrder.size(), 1u);
    ASSERT_TRUE(polling({0x07}));
}

TEST_F(ObdReadings, LostObdGivesOneMessageLeavesTheTabAndKeepsTheController) {
    message_box_script_t boxes;
    sim.set_obd_loss(sim::obd_loss_t::silent);
    // The interface answers nothing any more: its reads wait as the program's do, not seconds
    // each. The controller still answers, and a reply of its that misses the short wait is a
    // bad reply the program weathers, far from the forty that lose the controller.
    com_port().set_timing(line_timing_t{});
    ASSERT_TRUE(tick_until([&] { return !boxes.calls().empty(); }));
    for (int i = 0; i < 30; ++i) tick();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.ObdLostText);
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");
    EXPECT_TRUE(is_connected());
    EXPECT_TRUE(obd_active());
    EXPECT_EQ(form->ObdProtocolItems->checkedAction(), nullptr);
}

// The status texts, the longest the tab shows, come whole in the language's face at the smallest
// window, its inside or the whole of it at 800 x 600: the live tick fits each new text to its
// panel. So does the rest of the window, the left panel's OBD group shown with OBD connected.
TEST_F(ObdReadings, ShowsTheFuelSystemsWholeInTheLanguagesFace) {
    // System 1 closed loop with a fault in the feedback, system 2 open loop on deceleration.
    sim.set_obd_pid(0x03, {0x10, 0x04});
    box(0x03)->setChecked(true);
    ASSERT_TRUE(polling({0x03, 0x06, 0x07}));
    QLabel* system1 = panel("EditOBDReadFuelSystemStatus1");
    QLabel* system2 = panel("EditOBDReadFuelSystemStatus2");
    for (QAction* language : {form->MenuPolish, form->MenuThai, form->MenuEnglish, form->MenuDeutsh,
                              form->MenuRussian, form->MenuRomanian}) {
        language->trigger();
        // Sized after the language has given the menu bar its height.
        for (bool whole : {false, true}) {
            show_at_800x600(whole);
            SCOPED_TRACE(language->objectName().toStdString() + (whole ? " whole" : " inside"));
            ASSERT_TRUE(tick_until([&] { return system1->text() == FuelSystemStatusTexts[4]; }));
            EXPECT_EQ(system2->text(), FuelSystemStatusTexts[2]);
            for (QLabel* p : {system1, system2, panel("EditOBDReadVIN")})
                EXPECT_EQ(p->font().family(), form->font().family())
                    << p->objectName().toStdString();
            // The whole window at 800 x 600 is smaller than its design: a text under the smallest
            // size only at the fit's last resort, and whole.
            expect_no_layout_faults(form.get(), "fuel systems");
        }
    }
}

TEST_F(ObdReadings, SavesAPictureOfLiveReadings) {
    box(0x0C)->setChecked(true);
    box(0x05)->setChecked(true);
    ASSERT_TRUE(polling({0x05, 0x06, 0x07, 0x0C}));
    ASSERT_TRUE(tick_until([&] { return panel("EditOBDReadCoolantTemp")->text() == "83"; }));
    show_at_800x600();
    expect_no_layout_faults(form.get(), "readings_tab");
}

}  // namespace
