// The OBD protocol window against the simulator's OBD interface: autodetection after every
// connect, the order in which protocols are tried, and what the menu shows afterwards.
#include <map>

#include "obd_windows_fixture.h"

namespace {

struct autodetect_case_t {
    int sw_version;
    std::uint8_t car_protocol;  // 0: no car answers
    std::vector<std::uint8_t> tried;
    const char* checked_item;  // null: none
};

class AutodetectAfterConnect : public ObdWindowsTest,
                               public ::testing::WithParamInterface<autodetect_case_t> {};

// Version 35 offers J1850 VPW but not PWM, version 34 neither.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, AutodetectAfterConnect,
    ::testing::Values(autodetect_case_t{35, 8, {1, 2, 3, 4, 5, 7, 8}, "MenuOBDKWP_2000_SLOW"},
                      autodetect_case_t{34, 9, {1, 2, 3, 4, 7, 8, 9}, "MenuOBDISO_9141_2"},
                      autodetect_case_t{36, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr}));

TEST_P(AutodetectAfterConnect, TriesTheOfferedProtocolsInOrderUntilTheCarAnswers) {
    const autodetect_case_t& c = GetParam();
    sim.set_obd_interface(true, std::uint8_t(c.sw_version), 'C', 2);
    sim.set_obd_car_protocol(c.car_protocol, 1);
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());

    EXPECT_EQ(sim.obd_protocols_tried(), c.tried);
    const bool found = c.checked_item != nullptr;
    EXPECT_EQ(phase_seen, int(found ? TAutodetectOBDForm::done : TAutodetectOBDForm::failed));
    EXPECT_EQ(text_seen, found ? autodetect()->TextDone : autodetect()->TextFailed);
    EXPECT_EQ(obd_state(), found ? ObdState::found : ObdState::no_link);
    // A failed search leaves the interface without protocol.
    EXPECT_EQ(unsigned(obd_protocol()), found ? c.car_protocol : 0u);
    QAction* checked = form->ObdProtocolItems->checkedAction();
    EXPECT_EQ(checked ? checked->objectName() : QString(),
              QString(c.checked_item ? c.checked_item : ""));
    EXPECT_EQ(form->MenuOBDJ1850_VPW->isVisible(), c.sw_version > 34);
    EXPECT_EQ(form->MenuOBDJ1850_PWM->isVisible(), c.sw_version > 35);
}

TEST_F(ObdWindowsTest, ReadingPhaseFillsTheGaugeAndTheSpinnerTurns) {
    sim.set_obd_car_protocol(2, 1);
    std::vector<int> spinner;
    std::vector<int> gauge;
    connect_and_autodetect([&](TAutodetectOBDForm& window) {
        TAutodetectOBDForm* w = &window;
        // Searching: the spinner of the protocol being tried turns one step a tick.
        for (int i = 0; i < 5; ++i) {
            tick();
            if (w->CurrentEntry() != 0)
                spinner.push_back(w->ProgressLabels[w->CurrentEntry()]->Digit());
        }
        tick_until(
            [&] {
                if (gauge.empty() || gauge.back() != w->Progress()) gauge.push_back(w->Progress());
                return w->Phase() >= TAutodetectOBDForm::done;
            },
            3000);
        w->ButtonClose->click();
    });
    TAutodetectOBDForm* w = autodetect();
    ASSERT_GE(spinner.size(), 3u);
    // A protocol change puts the spinner back to its first text.
    for (std::size_t i = 1; i < spinner.size(); ++i) {
        if (spinner[i] != 0) {
            EXPECT_EQ(spinner[i], (spinner[i - 1] + 1) % 4);
        }
    }
    // Supported PIDs, oxygen sensors and VIN arrive; no trouble codes were asked for, so the
    // window accepts the car at 60 % once the data stop coming.
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.back(), 60);
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
    EXPECT_EQ(w->Phase(), TAutodetectOBDForm::done);
    EXPECT_EQ(obd_state(), ObdState::found);
    EXPECT_TRUE(form->MenuOBDCAN_500_29->isChecked());
}

TEST_F(ObdWindowsTest, FixedProtocolWithoutTheCarFailsWithoutTryingOthers) {
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect());
    const std::size_t before = sim.obd_protocols_tried().size();
    when_protocol_window_shown([this](TAutodetectOBDForm& w) { run_to_the_end(w); });
    form->MenuOBDCAN_250_11->trigger();
    const std::vector<std::uint8_t> tried = sim.obd_protocols_tried();
    EXPECT_EQ(std::vector<std::uint8_t>(tried.begin() + long(before), tried.end()),
              std::vector<std::uint8_t>{3});
    EXPECT_EQ(phase_seen, TAutodetectOBDForm::failed);
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_EQ(form->ObdProtocolItems->checkedAction(), nullptr);
}

// The information text takes the language's face and keeps it in every state it shows, or Thai
// letters would come from whatever face the system falls back to.
TEST_F(ObdWindowsTest, TheInformationKeepsTheLanguagesFaceInEveryState) {
    std::map<int, QString> faces;  // by phase
    auto watch_to_the_end = [&faces, this](TAutodetectOBDForm& w) {
        tick_until(
            [&] {
                faces[w.Phase()] = w.LabelInformation->font().family();
                return w.Phase() >= TAutodetectOBDForm::done;
            },
            3000);
        faces[w.Phase()] = w.LabelInformation->font().family();
        w.ButtonClose->click();
    };
    ASSERT_NO_FATAL_FAILURE(connect_and_autodetect(watch_to_the_end));
    // A protocol the car does not speak fails.
    when_protocol_window_shown(watch_to_the_end);
    form->MenuOBDCAN_250_11->trigger();
    const QString face = form->font().family();
    EXPECT_EQ(faces, (std::map<int, QString>{{TAutodetectOBDForm::searching, face},
                                             {TAutodetectOBDForm::reading_data, face},
                                             {TAutodetectOBDForm::done, face},
                                             {TAutodetectOBDForm::failed, face}}));
}

TEST_F(ObdWindowsTest, ClosingTheWindowDuringTheSearchAbandonsIt) {
    sim.set_obd_car_protocol(9, 3);
    connect_and_autodetect([this](TAutodetectOBDForm& w) {
        tick_until([] { return obd_protocol() == obd_can_250_11; });
        EXPECT_EQ(w.Phase(), TAutodetectOBDForm::searching);
        EXPECT_EQ(w.ButtonClose->text(), w.TextAbort);
        w.ButtonClose->click();
    });
    TAutodetectOBDForm* w = autodetect();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(obd_protocol(), obd_no_protocol);
    EXPECT_EQ(obd_state(), ObdState::no_link);
    EXPECT_TRUE(obd_active());
    EXPECT_EQ(form->ObdProtocolItems->checkedAction(), nullptr);
}

TEST_F(ObdWindowsTest, SavesPicturesOfTheProtocolWindow) {
    sim.set_obd_car_protocol(3, 1);
    connect_and_autodetect([this](TAutodetectOBDForm& w) {
        tick_until([] { return obd_protocol() == obd_can_250_11; });
        expect_no_layout_faults(&w, "autodetect_searching");
        tick_until([&w] { return w.Progress() >= 40; });
        expect_no_layout_faults(&w, "autodetect_reading");
        tick_until([&w] { return w.Phase() == TAutodetectOBDForm::done; }, 3000);
        expect_no_layout_faults(&w, "autodetect_done");
        w.ButtonClose->click();
    });
}

}  // namespace
