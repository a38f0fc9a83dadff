/*
 * These tests cover the main window frame. They check the caption built from controller and
 * interface versions, and tab switching through module refresh passes, including button
 * highlighting. They check how reload, image-read, OBD-reset and OBD-connected change masks move
 * the shown tab and the checked menu items. They also cover the link reset, menu shortcuts and
 * theme colouring. Each change test raises a mask and then calls RefreshPanels, because raising a
 * change only marks it and the refresh pass applies it.
 */
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QDialog>
#include <QMenu>

#include "platform/ab_col_bit_btn.h"
#include "shell/main_frame_module.h"
#include "shell_fixture.h"
#include "support/failed_checks.h"
#include "support/pty_pair.h"

namespace {

// The (H) slot takes the second field and the (S) slot the third, so 0x44 prints in decimal as 68.
// The interface revision is appended only when printable: 'a' gives "36.a", while '\x07' and '\0'
// leave plain "36".
TEST(MainCaption, AddsTheControllerAndTheInterfaceVersions) {
    const struct {
        const char* what;
        caption_parts_t parts;
        const char* expected;
    } cases[] = {
        {"nothing connected", {}, "Base"},
        {"controller only", {true, 0x44, 12}, "Base D[(H):68 (S):12]"},
        {"controller and interface",
         {true, 0x44, 12, true, 36, 'a', 2},
         "Base D[(H):68 (S):12] I[(S):36.a (H):2]"},
        {"interface only", {false, 0, 0, true, 35, 'b', 1}, "Base I[(S):35.b (H):1]"},
        {"unprintable revision",
         {true, 0x83, 18, true, 36, '\x07', 2},
         "Base D[(H):131 (S):18] I[(S):36 (H):2]"},
        {"revision zero", {false, 0, 0, true, 36, '\0', 2}, "Base I[(S):36 (H):2]"},
    };
    for (const auto& c : cases) {
        // Labels any failing expectation with the case name, so one loop can report which row
        // broke.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build_main_caption("Base", c.parts), QString(c.expected));
    }
}

class Frame : public ShellTest {
  protected:
    // The base setup must run before make_form, and clearing the log afterwards hides the init
    // calls, so each test sees only its own calls.
    void SetUp() override {
        ShellTest::SetUp();
        make_form();
        log.clear();
    }
    QColor button_colour(TAbColBitBtn* b) const { return to_qcolor(b->ColorOff()); }
    std::vector<TAbColBitBtn*> buttons() const {
        return {form->ButtonLeftPanelParameters, form->ButtonLeftPanelAutoadaptation,
                form->ButtonLeftPanelMixtEnr,    form->ButtonLeftPanelOscilloscopes,
                form->ButtonLeftPanelDiagnostic, form->ButtonLeftPanelAdvanced};
    }
    // Counts the six left-panel buttons whose off colour equals the theme's shown-tab colour; a
    // correct switch leaves exactly one, and the OBD readings tab leaves none.
    int highlighted() const {
        const QColor on = to_qcolor(trash->GetThemes().current().ShownTabColour);
        int n = 0;
        for (TAbColBitBtn* b : buttons()) n += button_colour(b) == on;
        return n;
    }
};

TEST_F(Frame, ShowingAnotherTabAsksTheModulesThenSwitchesAndHighlightsItsButton) {
    form->ShowTab("TabAdvanced");
    EXPECT_EQ(form->GetShownTabName(), "TabAdvanced");
    EXPECT_EQ(form->PanelsState.ShownTabPanel, form->TabAdvanced);
    EXPECT_FALSE(form->TabParameters->isVisibleTo(form.get()));
    // The switch is two passes: ChangeTab first, where a module may still refuse, then
    // ChangeTabShown once the new tab is shown.
    EXPECT_EQ(recorder(module_id::Autoadaptation).pass_changes,
              (std::vector<std::uint32_t>{ChangeTab, ChangeTabShown}));
    EXPECT_EQ(button_colour(form->ButtonLeftPanelAdvanced),
              to_qcolor(trash->GetThemes().current().ShownTabColour));
    EXPECT_EQ(highlighted(), 1);
}

// Autoadaptation clears TabSwitchAllowed inside the ChangeTab pass, which keeps Parameters shown.
// OBDReadings comes later in the refresh order, so it sees that pass but never a ChangeTabShown
// one.
TEST_F(Frame, AModuleCanRefuseTheTabSwitch) {
    recorder(module_id::Autoadaptation).during_pass = [this] {
        form->PanelsState.TabSwitchAllowed = false;
    };
    form->ShowTab("TabDiagnostic");
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");
    EXPECT_EQ(recorder(module_id::OBDReadings).pass_changes,
              (std::vector<std::uint32_t>{ChangeTab}));
}

TEST_F(Frame, ShowingTheShownTabRunsNoRefreshButRecoloursTheButtons) {
    // Painting a wrong colour first proves that re-showing the current tab still recolours, even
    // though no refresh pass runs.
    form->ButtonLeftPanelParameters->setColorOff(clRed);
    form->ShowTab("TabParameters");
    EXPECT_TRUE(calls("refresh").empty());
    EXPECT_EQ(button_colour(form->ButtonLeftPanelParameters),
              to_qcolor(trash->GetThemes().current().ShownTabColour));
}

TEST_F(Frame, AnUnknownTabNameShowsTheParametersTab) {
    // Another tab is shown first, so the fallback to Parameters is a real switch rather than the
    // starting state.
    form->ShowTab("TabAdvanced");
    form->ShowTab("TabNowhere");
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");
}

TEST_F(Frame, TheObdReadingsTabHasNoButtonToHighlight) {
    form->ShowTab("TabOBDReadings");
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(Frame, TheMapButtonShowsTheTabOfTheStoredCorrectionKind) {
    const struct {
        int stored_kind;
        const char* tab;
    } cases[] = {{0, "TabMap3D"}, {1, "TabMap3D"}, {2, "TabMap2D"}, {3, "TabMap3D"}};
    for (const auto& c : cases) {
        // The kind sits two bits up in parameter word 47, so kind 2 is stored as 8; only kind 2
        // leads to the 2D map tab.
        parameter_image().param_words[47] = c.stored_kind << 2;
        form->ButtonLeftPanelMixtEnr->click();
        EXPECT_EQ(form->GetShownTabName(), c.tab) << c.stored_kind;
    }
}

TEST_F(Frame, AReloadMovesAShownMapTabToTheStoredKindsTab) {
    // With kind 0 stored, a reload moves the shown 2D tab to the 3D one. Storing 8 (kind 2) and
    // reading the image then moves it back.
    parameter_image().param_words[47] = 0;
    form->ShowTab("TabMap2D");
    form->RaiseChanges(ChangeReload);
    form->RefreshPanels();
    EXPECT_EQ(form->GetShownTabName(), "TabMap3D");
    parameter_image().param_words[47] = 2 << 2;
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    EXPECT_EQ(form->GetShownTabName(), "TabMap2D");
}

TEST_F(Frame, AnImageReadLeavesTheObdReadingsTab) {
    form->ShowTab("TabOBDReadings");
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");
}

TEST_F(Frame, AReloadLeavesNoPortItemChecked) {
    // Checks one port item in the PortItems group, so the test can show that a reload unchecks it.
    form->MenuCOM4->setChecked(true);
    form->RaiseChanges(ChangeReload);
    form->RefreshPanels();
    EXPECT_EQ(form->PortItems->checkedAction(), nullptr);
}

// Port 3 with last port 8 checks its own item. Port 9 equal to the last port checks MenuCOMLast.
// Port 9 with last port 12 checks nothing. MenuCOM1 is pre-checked each time to prove the old mark
// is cleared.
TEST_F(Frame, AnImageReadChecksThePortNowOpen) {
    const struct {
        int port;
        int last_port;
        const char* checked;
    } cases[] = {{3, 8, "MenuCOM3"}, {9, 9, "MenuCOMLast"}, {9, 12, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        test_support::pty_pair_t pty;
        pty.publish_as_port(c.port);
        ASSERT_TRUE(com_port().open(c.port));
        form->SetLastPort(c.last_port);
        form->MenuCOM1->setChecked(true);
        form->RaiseChanges(ChangeImageRead);
        form->RefreshPanels();
        QAction* checked = form->PortItems->checkedAction();
        if (c.checked)
            EXPECT_EQ(checked ? checked->objectName() : QString(), c.checked);
        else
            EXPECT_EQ(checked, nullptr);
        // Closing before the next case lets the port be reopened under another number. The
        // unsetenv removes the LANTERA_COM<n> entry so it does not carry over into later cases.
        com_port().close();
        ::unsetenv(("LANTERA_COM" + std::to_string(c.port)).c_str());
    }
}

// Inactive hides the whole OBD menu. Version 34 shows CAN and ISO 9141-2, 35 adds J1850 VPW and 36
// adds J1850 PWM. KWP 2000 fast stays visible in every row, and the reset always unchecks the
// pre-checked protocol.
TEST_F(Frame, TheObdMenuFollowsTheInterfacesVersion) {
    const struct {
        bool active;
        int version;
        bool menu, can, vpw, pwm;
    } cases[] = {
        {false, 40, false, false, false, false},
        {true, 34, true, true, false, false},
        {true, 35, true, true, true, false},
        {true, 36, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        obd_channel().interface_present = c.active;
        obd_channel().on = c.active;
        obd_channel().sw_version = static_cast<std::uint8_t>(c.version);
        form->MenuOBDCAN_250_29->setChecked(true);
        form->RaiseChanges(ChangeObdReset);
        form->RefreshPanels();
        EXPECT_EQ(form->MenuOBD->menuAction()->isVisible(), c.menu);
        EXPECT_EQ(form->MenuOBDCAN_500_11->isVisible(), c.can);
        EXPECT_EQ(form->MenuOBDISO_9141_2->isVisible(), c.can);
        EXPECT_EQ(form->MenuOBDJ1850_VPW->isVisible(), c.vpw);
        EXPECT_EQ(form->MenuOBDJ1850_PWM->isVisible(), c.pwm);
        EXPECT_TRUE(form->MenuOBDKWP_2000_FAST->isVisible());
        EXPECT_EQ(form->ObdProtocolItems->checkedAction(), nullptr);
    }
}

TEST_F(Frame, AFoundObdLinkChecksItsProtocol) {
    const struct {
        ObdProtocol protocol;
        const char* item;
    } cases[] = {{obd_can_500_11, "MenuOBDCAN_500_11"},
                 {obd_kwp_2000_slow, "MenuOBDKWP_2000_SLOW"},
                 {obd_iso_9141_2, "MenuOBDISO_9141_2"},
                 {obd_no_protocol, "MenuOBDISO_9141_2"}};
    for (const auto& c : cases) {
        obd_channel().state = ObdState::found;
        obd_channel().protocol = c.protocol;
        form->RaiseChanges(ChangeObdConnected);
        form->RefreshPanels();
        ASSERT_NE(form->ObdProtocolItems->checkedAction(), nullptr);
        EXPECT_EQ(form->ObdProtocolItems->checkedAction()->objectName(), c.item);
    }
    // Once the state is back to searching, the same change leaves no protocol checked.
    obd_channel().state = ObdState::searching;
    form->RaiseChanges(ChangeObdConnected);
    form->RefreshPanels();
    EXPECT_EQ(form->ObdProtocolItems->checkedAction(), nullptr);
}

// The test sets up a connected state with a non-default controller type, seven failed checks and a
// progress of 60. Reset must undo all of it: port closed, disconnected, bad replies at 0, default
// type, progress at 0.
TEST_F(Frame, ResetClosesThePortAndReturnsToNoController) {
    test_support::pty_pair_t pty;
    pty.publish_as_port(2);
    ASSERT_TRUE(com_port().open(2));
    controller_link().default_type = duro_default_type;
    controller_link().controller_type = 0x44;
    set_connected(true);
    test_support::count_failed_checks(7);
    form->ProgressBarDownPanel->setValue(60);
    form->MainFrame().Reset();
    EXPECT_FALSE(com_port().is_open());
    EXPECT_FALSE(is_connected());
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_EQ(controller_type(), duro_default_type);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 0);
    ::unsetenv("LANTERA_COM2");
}

TEST_F(Frame, TheMountingSchemeCommandOpensTheSchemeFolder) {
    QString opened = "(nothing)";
    // Swaps in a recorder for the folder opener, so no real folder is opened; returning false
    // shows the failure is ignored.
    form->OpenFolder = [&](const QString& f) {
        opened = f;
        return false;  // a failure is not reported
    };
    form->MenuMountScheme->trigger();
    EXPECT_EQ(opened, folder.program() + "/schemat");
}

TEST_F(Frame, MenusCarryTheirShortcuts) {
    const struct {
        QAction* item;
        QKeySequence key;
    } cases[] = {
        {form->MenuLoadParameters, QKeySequence("Ctrl+O")},
        {form->MenuPrint, QKeySequence("Ctrl+Alt+P")},
        {form->MenuExit, QKeySequence("Ctrl+Q")},
        {form->MenuAutodetect, QKeySequence("Ctrl+D")},
        {form->MenuCOM1, QKeySequence("Ctrl+F1")},
        {form->MenuCOM7, QKeySequence("Ctrl+F7")},
        {form->MenuCOMLast, QKeySequence("Ctrl+F8")},
        {form->MenuSwitchToAuto, QKeySequence("Ctrl+A")},
        {form->MenuReadErrorCodes, QKeySequence("Ctrl+B")},
        {form->MenuEraseErrorCodes, QKeySequence("Ctrl+E")},
        {form->MenuReadDriverTime, QKeySequence("Ctrl+T")},
        {form->MenuFullScreenMode, QKeySequence("Ctrl+F")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item->shortcut(), c.key) << c.item->objectName().toStdString();
    // The space switch has no visible menu item, but a named QShortcut still carries the key.
    EXPECT_FALSE(form->MenuSpaceSwitch->isVisible());
    EXPECT_NE(form->findChild<QShortcut*>("ShortcutSpaceSwitch"), nullptr);
}

// Without a controller, triggering a checkable OBD item must leave it unchecked.
TEST_F(Frame, ObdItemsWithoutAControllerLeaveNoMark) {
    for (QAction* item :
         {form->MenuOBDAutodetect, form->MenuOBDCAN_500_11, form->MenuOBDISO_9141_2}) {
        item->trigger();
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
    }
}

TEST_F(Frame, ClosingFreesThePrintDialogOnce) {
    form->PanelsState.PrintDialog = std::make_unique<QDialog>();
    form->FormClose();
    EXPECT_EQ(form->PanelsState.PrintDialog, nullptr);
    // PrintDialog is already null here, so the second FormClose must cope with nothing to free.
    form->FormClose();  // a second close has nothing to free
}

// Choosing a theme sets the index, checks the item and ends with a ChangeTheme pass, seen here by
// Map2D. Triggering the checked item again must not uncheck it.
TEST_F(Frame, AThemeChoiceChecksItsItemAndRefreshes) {
    form->MenuTheme1->trigger();
    EXPECT_EQ(trash->GetThemes().current_index(), 1);
    EXPECT_TRUE(form->MenuTheme1->isChecked());
    EXPECT_EQ(recorder(module_id::Map2D).pass_changes.back(), ChangeTheme);
    form->MenuTheme1->trigger();  // clicked while checked: stays checked
    EXPECT_TRUE(form->MenuTheme1->isChecked());
}

QColor window_colour(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// SelectTheme(7) names no known theme, so the design colours and an unchecked theme group remain.
// Each listed theme then sets the bevel and colours of buttons, panels and windows. That includes
// the pre-existing CarDataForm and the LPG button, which is created here and found by its object
// name.
TEST_F(Frame, EachThemeColoursTheButtonsPanelsAndWindows) {
    form->ShowTab("TabDiagnostic");
    QDialog car_data;  // made before any theme was chosen
    car_data.setObjectName("CarDataForm");
    const QColor design = window_colour(form->LeftPanel);
    auto* lpg = new TAbColBitBtn(form->DownPanel);  // the fuel switch, found by its name
    lpg->setObjectName("ButtonDownPanelSwitchToLPG");
    form->SelectTheme(7);  // an unknown stored theme keeps the design colours
    EXPECT_EQ(window_colour(form->LeftPanel), design);
    EXPECT_EQ(form->ThemeItems->checkedAction(), nullptr);

    const struct {
        // Pointers to members let the table name menu items before they are read from the built
        // form.
        QAction* TMainForm::*item;
        int bevel;
        TColor shown, other, side, down, window;
    } cases[] = {
        {&TMainForm::MenuTheme0, 4, TColor(0xC8D0D4), TColor(0x808080), TColor(0xEDE9EB),
         TColor(0xE8F2F4), TColor(0xC8D0D4)},
        {&TMainForm::MenuTheme1, 2, TColor(0xE4DFDC), TColor(0xB7ACA2), TColor(0xCDC5BE),
         TColor(0xCDC5BE), TColor(0xE4DFDC)},
        {&TMainForm::MenuTheme2, 2, TColor(0xE4DFDC), TColor(0xB7ACA2), TColor(0xE4DFDC),
         TColor(0xE4DFDC), TColor(0xE4DFDC)},
    };
    for (const auto& c : cases) {
        // Applies the member pointer to the form to reach this row's theme item.
        SCOPED_TRACE((form.get()->*c.item)->objectName().toStdString());
        (form.get()->*c.item)->trigger();
        EXPECT_TRUE((form.get()->*c.item)->isChecked());
        EXPECT_EQ(lpg->BevelWidth(), c.bevel);
        EXPECT_EQ(lpg->ColorOn(), TColor(0xFFFFFF));
        EXPECT_EQ(form->ButtonLeftPanelAdvanced->BevelWidth(), c.bevel);
        // the shown tab's button is the light one, the others the darker
        EXPECT_EQ(form->ButtonLeftPanelDiagnostic->ColorOff(), c.shown);
        EXPECT_EQ(form->ButtonLeftPanelParameters->ColorOff(), c.other);
        EXPECT_EQ(window_colour(form->LeftPanel), to_qcolor(c.side));
        EXPECT_EQ(window_colour(form->RightPanel), to_qcolor(c.side));
        EXPECT_EQ(window_colour(form->DownPanel), to_qcolor(c.down));
        EXPECT_EQ(window_colour(form.get()), to_qcolor(c.window));
        EXPECT_EQ(window_colour(&car_data), to_qcolor(c.window));
        // A dialog made after the theme choice gets the window colour only once it is shown.
        QDialog later;  // windows made after the choice take it when first shown
        later.setObjectName("ModifyValueForm");
        later.show();
        EXPECT_EQ(window_colour(&later), to_qcolor(c.window));
    }
}

}  // namespace
