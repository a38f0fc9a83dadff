// What stands in for the work of later parts of the program (connecting from the window with
// the whole-image read, port autodetection, the layout engine, full screen with its caption
// bar, the colour themes, the file, command and OBD menus). Each function here is replaced by
// the part that owns it; until then the window works without it.
#include "shell/pending_parts.h"

#include <QAction>
#include <QFrame>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "link/controller_link.h"
#include "link/frames.h"
#include "link/live_data.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/com_port.h"
#include "platform/message_box.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

tab_button_colours_t current_tab_button_colours() {
    // Brown, blue and grey, until the theme table gives the real colours.
    static const tab_button_colours_t themes[3] = {
        {TColor(0xC8D8E8), TColor(0x4080C0)},
        {TColor(0xF0E4D8), TColor(0xD08040)},
        {TColor(0xE0E0E0), TColor(0x909090)},
    };
    const int theme = TrashForm ? std::clamp(TrashForm->GetThemes().current, 0, 2) : 2;
    return themes[theme];
}

// ---- connecting from the window ----

bool TMainForm::ConnectToPort(int port, bool show_warnings, bool* opened, bool reset_first) {
    if (reset_first) {
        RaiseChanges(ChangeReload | ChangeObdReset);
        ResetPanels();
    }
    const QString caption = "COM " + QString::number(port);
    if (!com_port().open(port)) {
        if (show_warnings) message_box(PortOpenFailedText, caption, MB_OK | MB_ICONWARNING);
        if (opened) *opened = false;
        return false;
    }
    if (opened) *opened = true;
    identify_result_t result = identify_no_reply;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = identify_controller();
        set_connected(result == identify_known_family);
        if (is_connected()) break;
    }
    if (is_connected()) {
        ReadControllerParameters();
        return true;
    }
    reset_bad_reply_count();
    com_port().close();
    if (show_warnings)
        message_box(NoControllerText, caption + " (" + QString::number(result) + ")",
                    MB_OK | MB_ICONWARNING);
    return false;
}

// Stands in for the whole-image read: the views are told the image was read and get one live
// record, so they show the controller at once.
void TMainForm::ReadControllerParameters() {
    const bool ticking = TimerVisualization->isActive();
    TimerVisualization->stop();
    read_live_data();
    RaiseChanges(ChangeImageRead);
    RefreshPanels();
    if (ticking) TimerVisualization->start();
}

// The reset that opens the port autodetection; its dialog comes with the port choice.
void TMainForm::MenuAutodetectClick() {
    RaiseChanges(ChangeReload | ChangeObdReset);
    ResetPanels();
}
void TMainForm::MenuCOMClick(int port) {
    ConnectToPort(port, true, nullptr, true);
}
void TMainForm::MenuCOMLastClick() {
    ConnectToPort(GetLastPort(), true, nullptr, true);
}
void TMainForm::MenuSetLastPortClick() {}

// ---- the OBD menu ----

void TMainForm::MenuOBDAutodetectClick() {}
void TMainForm::MenuOBDProtocolClick(int) {
    // Until the protocol choice exists the marks follow the OBD state only.
    RaiseChanges(ChangeObdConnected);
    RefreshPanels();
}

// ---- file, command and add-on menus ----

void TMainForm::MenuLoadParametersClick() {}
void TMainForm::MenuSaveParametersClick() {}
void TMainForm::MenuPrintClick() {}
void TMainForm::MenuEraseErrorCodesClick() {}
void TMainForm::MenuSpaceSwitchClick() {}
void TMainForm::MenuReadDriverTimeClick() {}
void TMainForm::MenuReadCarDataClick() {}
void TMainForm::MenuChangeCarDataClick() {}
void TMainForm::MenuSwitchDriverToManufactorClick() {}

// ---- full screen ----

void TMainForm::MenuFullScreenModeClick() {
    if (!full_screen_) {
        const QRect outer = frameGeometry();
        PanelsState.BoundsBeforeFullScreen = {
            outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
        showFullScreen();
        full_screen_ = true;
    } else {
        showNormal();
        SetOuterBounds(PanelsState.BoundsBeforeFullScreen);
        full_screen_ = false;
    }
    EvaluateLayout();
    FormResize();
    MenuFullScreenMode->setChecked(full_screen_);
}

void TMainForm::SetCaptionBarTitle(const QString&) {}

// ---- themes ----

void TMainForm::ApplyThemeColours() {}
