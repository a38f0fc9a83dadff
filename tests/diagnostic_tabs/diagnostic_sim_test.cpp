// The Diagnostic tab on the real serial code against the controller simulator: the controller's
// errors and the injector test, and the car's trouble codes read, described and erased through
// the controller's OBD interface.
#include <chrono>
#include <thread>

#include "controller_sim/controller_sim.h"
#include "diagnostic_fixture.h"
#include "diagnostics/freeze_frame_hook.h"
#include "diagnostics/obd_values.h"
#include "localization/localization.h"
#include "platform/message_box.h"
#include "support/layout_faults.h"
#include "support/line_timing.h"
#include "support/sim_port.h"

namespace {

constexpr std::uint16_t P0300 = 0x0300;
constexpr std::uint16_t P0133 = 0x0133;
constexpr std::uint16_t P0171 = 0x0171;
constexpr std::uint16_t C0420 = 0x4420;
constexpr std::uint16_t P01A0 = 0x01A0;

class SimulatedDiagnostics : public DiagnosticTest {
  protected:
    static constexpr int port = 6;

    void SetUp() override {
        DiagnosticTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    }
    void TearDown() override {
        show_freeze_frame_for() = nullptr;
        form.reset();
        test_support::stop_sim_on_port(sim, port);
        DiagnosticTest::TearDown();
    }

    // A window connected by the first tick, as at start-up.
    void connect_window() {
        make_window({"lantera", "duro"}, true);
        language(form->MenuEnglish);
        form->PanelsState.Activated = true;
        form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
        tick();
        ASSERT_TRUE(is_connected());
    }

    // What the protocol autodetection leaves: the car's protocol chosen and the link found.
    void find_obd() {
        ASSERT_TRUE(obd_active());
        set_obd_protocol(obd_can_500_11);
        ASSERT_TRUE(tick_until([] { return obd_state() == ObdState::found; }));
        form->RaiseChanges(ChangeObdConnected);
        form->RefreshPanels();
    }

    void tick() {
        form->TimerVisualizationTimer();
        form->TimerVisualization->stop();
    }

    // Ticks until done holds; false when it never does within the ticks an installer would
    // wait (the timer's ticks, not wall time, so a loaded machine only makes it slower).
    bool tick_until(const std::function<bool()>& done, int ticks = 300) {
        for (int i = 0; i < ticks && !done(); ++i) tick();
        return done();
    }

    // The frames of one request code (its first byte) the simulator has served, once at least
    // `count` of them have arrived (the simulator serves on a thread of its own; it has at
    // most a few seconds).
    std::vector<std::vector<std::uint8_t>> frames_of(char code, std::size_t size,
                                                     std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            auto frames = frames_of(code, size);
            if (frames.size() >= count || std::chrono::steady_clock::now() > deadline)
                return frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<std::vector<std::uint8_t>> frames_of(char code, std::size_t size) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& f : sim.frames())
            if (f.bytes.size() == size && f.bytes[0] == std::uint8_t(code)) out.push_back(f.bytes);
        return out;
    }
    std::size_t clear_requests() {
        std::size_t n = 0;
        for (const auto& f : frames_of('S', 4)) n += f[1] == obd_clear_codes_item;
        return n;
    }
    // Ticks until the simulator has the clear request, or a few OBD turns have passed.
    std::size_t clear_requests_after_turns() {
        tick_until([this] { return clear_requests() > 0; }, 12);
        return clear_requests();
    }

    // The description of a trouble code in the current language.
    QString description(std::uint16_t code) {
        localization_t& store = TrashForm->GetLocalization();
        return store.get(store.current_language()).decoded(TextId(dtc_number(code)));
    }

    bool obd_codes_shown(int count) {
        return tab().StringGridDiagnosticOBDError->RowCount() >= count &&
               obd_dtc_count() == count && obd_pid_acknowledged(obd_trouble_codes_item);
    }

    sim::controller_sim_t sim;
};

TEST_F(SimulatedDiagnostics, ControllerErrorsAreListedShownAndErased) {
    sim.set_live_word(live_word::current_errors, 0x0401);  // pressure low, injector circuit open
    sim.set_live_word(live_word::error_injectors, 0x0005);
    sim.set_live_word(live_word::history_errors, 0x0C02);
    connect_window();
    TStringGrid* current = tab().StringGridCurrentError;
    ASSERT_TRUE(tick_until([&] { return tab().LastErrorCount == 2; }));
    const QString open_circuit = ControllerErrorTexts[10] + "1, 3";
    EXPECT_EQ(rows(current), (QStringList{ControllerErrorTexts[0], open_circuit, "", ""}));
    EXPECT_EQ(rows(tab().StringGridErrorHistory),
              (QStringList{ControllerErrorTexts[1], ControllerErrorTexts[13],
                           ControllerErrorTexts[12], ""}));

    // The error lamp's message (Ctrl+B): one line per error, nothing cut off.
    message_box_script_t boxes;
    form->MenuReadErrorCodesClick();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, ControllerErrorTexts[0] + "\n" + open_circuit);
    EXPECT_EQ(current_error_word(), 0x0401);

    // Erasing from the menu sends "X"; the controller's next records bring empty grids.
    form->MenuEraseErrorCodesClick();
    ASSERT_EQ(frames_of('X', 6, 1).size(), 1u);
    ASSERT_TRUE(tick_until([&] { return tab().LastErrorCount == 0; }));
    ASSERT_TRUE(tick_until([&] { return tab().LastHistoryErrorCount == 0; }));
    EXPECT_EQ(rows(current), (QStringList{"", NoErrorsText, "", ""}));
    EXPECT_EQ(rows(tab().StringGridErrorHistory), (QStringList{"", NoErrorsText, "", ""}));
    EXPECT_TRUE(is_connected());

    // The tab's own erase button does the same.
    tab().ButtonEraseErrors->click();
    EXPECT_EQ(frames_of('X', 6, 2).size(), 2u);
}

TEST_F(SimulatedDiagnostics, ALampClickSendsTheWholeMaskOnceAndTheLampFollowsTheController) {
    sim.set_live_word(live_word::injector_test_mask, 0x0001);
    connect_window();
    const auto lamp = [this](int n) {
        return tab().InjectorLamps[static_cast<std::size_t>(n - 1)];
    };
    ASSERT_TRUE(tick_until([&] { return lamp(2)->Checked() && !lamp(1)->Checked(); }));

    emit lamp(3)->Click();
    EXPECT_EQ(frames_of('O', 6, 1),
              (std::vector<std::vector<std::uint8_t>>{{'O', 0, 0x00, 0x05, 'O' + 0x05, ';'}}));
    ASSERT_TRUE(tick_until([&] { return !lamp(3)->Checked(); }));
    EXPECT_EQ(sim.live_word(live_word::injector_test_mask), 0x0005);

    emit lamp(1)->Click();
    ASSERT_TRUE(tick_until([&] { return lamp(1)->Checked(); }));
    EXPECT_EQ(frames_of('O', 6, 2).back()[3], 0x04);
    EXPECT_EQ(frames_of('O', 6).size(), 2u);
}

TEST_F(SimulatedDiagnostics, TroubleCodesAreReadDescribedAndErasedOnlyAfterYes) {
    sim.set_obd_trouble_codes({P0300, P0133});
    connect_window();
    EXPECT_TRUE(tab().GroupBoxDiagnosticOBDError->isHidden());
    find_obd();
    EXPECT_FALSE(tab().GroupBoxDiagnosticOBDError->isHidden());

    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(2); }));
    TStringGrid* grid = tab().StringGridDiagnosticOBDError;
    EXPECT_EQ(rows(grid), (QStringList{description(P0300), description(P0133), "", "", "", ""}));
    EXPECT_TRUE(description(P0300).contains("P0300"));
    EXPECT_EQ(tab().CheckEnginePicture, 1);

    // "No" sends nothing: the car keeps its codes.
    message_box_script_t boxes;
    boxes.answer(IDNO);
    tab().ButtonEraseOBDErrorCodes->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].flags & MB_YESNO, unsigned(MB_YESNO));
    EXPECT_EQ(clear_requests_after_turns(), 0u);
    EXPECT_EQ(sim.obd_clear_count(), 0);

    // "Yes" clears, and once the clear has completed the list is read again by itself.
    boxes.answer(IDYES);
    tab().ButtonEraseOBDErrorCodes->click();
    EXPECT_EQ(clear_requests_after_turns(), 1u);
    ASSERT_TRUE(tick_until([&] { return sim.obd_clear_count() == 1 && obd_codes_shown(0); }));
    EXPECT_EQ(rows(grid), (QStringList{"", "", NoErrorsText, "", "", ""}));
    EXPECT_EQ(tab().CheckEnginePicture, 0);

    // A fault the car confirms afterwards shows at the next reading.
    sim.set_obd_pending_codes({P0171}, 2);
    ASSERT_TRUE(tick_until([&] { return sim.obd_trouble_codes().size() == 1; }));
    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(1); }));
    EXPECT_EQ(rows(grid)[0], description(P0171));
}

// Every code the car stored gets its row in every language: described where the language's
// table describes it, else the bare code. A code with a hexadecimal character has no
// description of its own and never borrows another code's.
TEST_F(SimulatedDiagnostics, EveryStoredCodeShowsItsDescriptionOrTheBareCode) {
    sim.set_obd_trouble_codes({P0300, P0171, C0420, P01A0});
    connect_window();
    find_obd();
    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(4); }));
    TStringGrid* grid = tab().StringGridDiagnosticOBDError;
    for (QAction* item : {form->MenuEnglish, form->MenuDeutsh, form->MenuPolish, form->MenuRussian,
                          form->MenuRomanian, form->MenuThai}) {
        SCOPED_TRACE(item->objectName().toStdString());
        language(item);
        ASSERT_TRUE(description(C0420).isEmpty());
        ASSERT_FALSE(description(P01A0).isEmpty());  // its number is that of P0200
        EXPECT_EQ(rows(grid),
                  (QStringList{description(P0300), description(P0171), "C0420", "P01A0", "", ""}));
        EXPECT_FALSE(description(P0171).isEmpty());
    }
}

TEST_F(SimulatedDiagnostics, ASelectionFromALongerListIsNoSelection) {
    sim.set_obd_trouble_codes({P0300, P0133, P0171, 0x0420, 0x0301, 0x0302});
    connect_window();
    find_obd();
    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(6); }));
    bool allowed = false;
    tab().StringGridDiagnosticOBDErrorSelectCell(0, 5, allowed);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(tab().SelectedObdCode(), 5);

    std::vector<int> asked;
    bool has_frame = true;
    show_freeze_frame_for() = [&](int index) {
        asked.push_back(index);
        return has_frame;
    };
    sim.set_obd_trouble_codes({P0133, P0171});
    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(2); }));
    message_box_script_t boxes;
    emit tab().StringGridDiagnosticOBDError->DblClick();
    EXPECT_EQ(asked, std::vector<int>{-1});
    EXPECT_TRUE(boxes.calls().empty());

    // A code without a stored frame is told before the window opens.
    tab().StringGridDiagnosticOBDErrorSelectCell(0, 1, allowed);
    has_frame = false;
    emit tab().StringGridDiagnosticOBDError->DblClick();
    EXPECT_EQ(asked.back(), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.ObdErrorText);
}

TEST_F(SimulatedDiagnostics, LostObdIsToldOnceHidesTheCodesAndKeepsTheController) {
    sim.set_obd_trouble_codes({P0300});
    connect_window();
    find_obd();
    message_box_script_t boxes;
    sim.set_obd_loss(sim::obd_loss_t::no_link);
    ASSERT_TRUE(tick_until([&] { return !boxes.calls().empty(); }));
    for (int i = 0; i < 30; ++i) tick();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.ObdLostText);
    EXPECT_TRUE(tab().GroupBoxDiagnosticOBDError->isHidden());
    EXPECT_TRUE(is_connected());
    // The controller's own part goes on.
    sim.set_live_word(live_word::current_errors, 0x0002);
    ASSERT_TRUE(tick_until([&] { return tab().LastErrorCount == 1; }));
    const auto monitor_requests = [this] {
        std::size_t n = 0;
        for (const auto& f : frames_of('S', 4)) n += f[1] == obd_monitor_status_pid;
        return n;
    };
    const std::size_t before = monitor_requests();
    tab().ButtonReadOBDErrorCodes->click();
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_EQ(monitor_requests(), before);
}

// The trouble-code list's reply held back in the interface's queue, while the mapping reads its
// pressures every turn: the pressure query and the code list share their reply's code, yet the
// late list is never taken for the pressures. The interface is brought back in step, the
// pressures shown are the interface's, the codes come at a later reading, and no turn waits on
// the line more than once.
TEST_F(SimulatedDiagnostics, AHeldBackCodeListIsNeverTakenForThePressures) {
    sim.set_obd_trouble_codes({P0300, P0133});
    sim.set_obd_pressures(0.999, 1.999);
    connect_window();
    find_obd();
    com_port().set_timing({});  // the program's own read wait, which the held list misses
    form->PanelsState.MappingRunning = true;
    obd_channel().pressures = {};
    sim.inject({sim::fault_kind_t::delay, 1, 450, 'R', obd_trouble_codes_item});
    tab().ButtonReadOBDErrorCodes->click();

    const auto pressure_queries = [this] {
        std::size_t n = 0;
        for (const auto& f : frames_of('P', 4)) n += f[1] == obd_pressure_query;
        return n;
    };
    const std::size_t queries_before = pressure_queries();
    unsigned most_waits = 0;
    for (int i = 0; i < 300 && !(obd_codes_shown(2) && pressure_queries() >= queries_before + 20);
         ++i) {
        const unsigned waits_before = com_port().waits_run_out();
        tick();
        most_waits = std::max(most_waits, com_port().waits_run_out() - waits_before);
        // Nothing read yet, or the interface's own samples.
        if (mapping_pressure(0) == 0 && mapping_pressure(1) == 0) continue;
        ASSERT_NEAR(mapping_pressure(0), 0.999, 0.003) << "tick " << i;
        ASSERT_NEAR(mapping_pressure(1), 1.999, 0.003) << "tick " << i;
    }
    // The read that met the held list failed; the installer asks again until the list comes
    // whole (on a line whose replies are held back now and then, a reading asked again may fail
    // too).
    for (int ask = 0; ask < 10 && !obd_codes_shown(2); ++ask) {
        tab().ButtonReadOBDErrorCodes->click();
        tick_until([&] { return obd_codes_shown(2); });
    }
    ASSERT_TRUE(obd_codes_shown(2));
    EXPECT_GE(pressure_queries(), queries_before + 20);
    EXPECT_NEAR(mapping_pressure(0), 0.999, 0.003);
    EXPECT_LE(most_waits, 1u);
    EXPECT_EQ(rows(tab().StringGridDiagnosticOBDError)[0], description(P0300));
    EXPECT_TRUE(is_connected());
}

TEST_F(SimulatedDiagnostics, SavesPicturesOfTheTabWithData) {
    sim.set_live_word(live_word::current_errors, 0x0481);
    sim.set_live_word(live_word::error_injectors, 0x0005);
    sim.set_live_word(live_word::history_errors, 0x0013);
    sim.set_live_word(live_word::injector_test_mask, 0x0024);
    sim.set_obd_trouble_codes({P0300, P0133, P0171});
    connect_window();
    find_obd();
    tab().ButtonReadOBDErrorCodes->click();
    ASSERT_TRUE(tick_until([&] { return obd_codes_shown(3); }));
    ASSERT_TRUE(tick_until([&] { return tab().LastErrorCount == 3; }));
    for (QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        show_tab(size.width(), size.height());
        EXPECT_FALSE(paint(form.get()).isNull());
        test_support::report_layout_faults(
            test_support::window_layout_faults(form->TabDiagnostic, "with data"));
    }
}

}  // namespace
