/*
 * Keeps the main window's frame in step with the controller link and the OBD interface. Init
 * clears the shared change flags and resize state, maps each language item to its base name and
 * shows the offered language items. Reset closes the port, resets the controller model, stops the
 * OBD side and then refreshes. Each refresh pass turns change bits into request bits, clears every
 * change bit it handles, and then applies the requests: the port and OBD check marks, the OBD menu
 * items, the map page and, last, the caption.
 */
#include "shell/main_frame_module.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QProgressBar>

#include "diagnostics/obd_channel.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "shell/main_form.h"

const char* DefaultLanguageName = "";

namespace {

// Clears each item one by one, so the group ends with no item checked.
void uncheck_all(QActionGroup* group) {
    for (QAction* a : group->actions()) a->setChecked(false);
}

}  // namespace

// The controller part is added only while connected, and the OBD part only while an interface is
// present, so a caption with neither is the base text alone.
QString build_main_caption(const QString& base, const caption_parts_t& parts) {
    QString caption = base;
    if (parts.connected)
        caption +=
            QString(" D[(H):%1 (S):%2]").arg(parts.controller_type).arg(parts.controller_version);
    if (parts.obd_present) {
        caption += QString(" I[(S):%1").arg(parts.obd_sw_version);
        // The revision is a raw byte from the interface: only a printable letter goes in.
        const unsigned char revision = static_cast<unsigned char>(parts.obd_sw_revision);
        // Above 0x20 and below 0x7F: a letter such as 'b' (0x62) is added after a dot, while a
        // space (0x20), a control byte, 0x7F or any higher byte adds nothing.
        if (revision > 0x20 && revision < 0x7F) caption += '.' + QChar(revision);
        caption += QString(" (H):%1]").arg(parts.obd_hw_version);
    }
    return caption;
}

main_frame_module_t::main_frame_module_t(TMainForm& form)
    : view_module_t(form, module_id::MainFrame, &form) {}

void main_frame_module_t::Init() {
    TMainForm& f = Form();
    // Starts with no pending changes and resizing allowed; FormResize does nothing while
    // ResizeSuppressed is set.
    f.PanelsState.ChangeFlags = 0;
    f.PanelsState.ResizeSuppressed = false;
    f.PanelsState.ResizePending = false;
    LanguageMenuMap = {
        {f.MenuEnglish, "angielski"},
        {f.MenuCzech, "czeski"},
        {f.MenuSpain, "hiszpanski"},
        {f.MenuLithuanian, "litewski"},
        {f.MenuDeutsh, "niemiecki"},
        {f.MenuPolish, "polski"},
        {f.MenuPortuguese, "portugalski"},
        {f.MenuRussian, "rosyjski"},
        {f.MenuRomanian, "_corvane.rumunski"},
        {f.MenuSlovak, "slowacki"},
        {f.MenuThai, "tajski"},
        {f.MenuUkrainian, "ukrainski"},
    };
    // Qt paints every widget double-buffered already; nothing to switch on for flicker.
    ShowLanguageMenus();
}

void main_frame_module_t::ShowLanguageMenus() {
    TMainForm& f = Form();
    // Only these six items are made visible here; the other language items keep whatever
    // visibility they already have.
    for (QAction* a :
         {f.MenuEnglish, f.MenuPolish, f.MenuRussian, f.MenuDeutsh, f.MenuRomanian, f.MenuThai})
        a->setVisible(true);
    DefaultLanguageName = "angielski";
}

void main_frame_module_t::Reset() {
    TMainForm& f = Form();
    f.ProgressBarDownPanel->setValue(0);
    // The port is closed before the controller model is reset and OBD is stopped, and the refresh
    // comes after all three, so it draws the state without a controller.
    com_port().close();
    reset_controller_model();
    obd_stop();
    Refresh();
}

void main_frame_module_t::RefreshPass() {
    TMainForm& f = Form();
    // Several changes can each ask for the caption; the request bit gathers them, so the caption
    // is built once, at the end of the pass.
    if (Changes & ChangeLanguage) {
        Requests |= RequestCaption;
        Changes &= ~ChangeLanguage;
    }
    if (Changes & ChangeReload) {
        Requests |= RequestCaption;
        RepickMapTab();
        uncheck_all(f.PortItems);
        Changes &= ~ChangeReload;
    }
    if (Changes & ChangeImageRead) {
        Requests |= RequestCaption;
        // A new image read moves the window off the OBD readings page to the parameters page
        // before the OBD side is reset below.
        if (f.PanelsState.ShownTabPanel == f.TabOBDReadings)
            f.ShowTab(f.TabParameters->objectName());
        RepickMapTab();
        CheckOpenPort();
        obd_reset();
        // When the interface answers, OBD is switched off and on again and the OBD menus are
        // requested; the autodetection is queued so that it runs after this pass rather than
        // inside it.
        if (obd_connect(true)) {
            set_obd_active(false);
            set_obd_active(true);
            // The protocol autodetection starts once this refresh is over.
            QMetaObject::invokeMethod(&f, &TMainForm::MenuOBDAutodetectClick, Qt::QueuedConnection);
            Requests |= RequestObdMenus;
        }
        Changes &= ~ChangeImageRead;
    }
    // Rebuilt on a request or on an OBD reset, and both bits are cleared so the next pass does not
    // rebuild them again.
    if ((Requests & RequestObdMenus) || (Changes & ChangeObdReset)) {
        UpdateObdMenus();
        Changes &= ~ChangeObdReset;
        Requests &= ~RequestObdMenus;
    }
    if (Changes & ChangeObdConnected) {
        CheckObdProtocol();
        Changes &= ~ChangeObdConnected;
    }
    if (Changes & ChangeTheme) {
        f.ShowTab(f.GetShownTabName());  // re-colours the tab buttons
        Changes &= ~ChangeTheme;
    }
    if (Requests & RequestCaption) {
        caption_parts_t parts;
        parts.connected = is_connected();
        parts.controller_type = controller_type();
        parts.controller_version = controller_version();
        parts.obd_present = obd_interface_present();
        parts.obd_sw_version = obd_sw_version();
        parts.obd_sw_revision = obd_sw_revision();
        parts.obd_hw_version = obd_hw_version();
        const QString caption = build_main_caption(f.LocalizedTexts.MainCaption, parts);
        f.setWindowTitle(caption);
        f.SetCaptionBarTitle(caption);
        f.ApplicationTitle = f.LocalizedTexts.MainCaption;
        Requests &= ~RequestCaption;
    }
}

void main_frame_module_t::UpdateObdMenus() {
    TMainForm& f = Form();
    // The whole OBD menu shows only while OBD is active. The two KWP items are always made visible
    // within it, and each J1850 item also needs the interface to support it. Every check mark is
    // cleared here; CheckObdProtocol sets one again.
    const bool active = obd_active();
    f.MenuOBD->menuAction()->setVisible(active);
    f.MenuOBDKWP_2000_FAST->setVisible(true);
    f.MenuOBDKWP_2000_SLOW->setVisible(true);
    uncheck_all(f.ObdProtocolItems);
    for (QAction* a : {f.MenuOBDCAN_500_11, f.MenuOBDCAN_500_29, f.MenuOBDCAN_250_11,
                       f.MenuOBDCAN_250_29, f.MenuOBDISO_9141_2})
        a->setVisible(active);
    f.MenuOBDJ1850_VPW->setVisible(active && obd_has_vpw());
    f.MenuOBDJ1850_PWM->setVisible(active && obd_has_pwm());
}

void main_frame_module_t::CheckObdProtocol() {
    TMainForm& f = Form();
    uncheck_all(f.ObdProtocolItems);
    if (obd_state() != ObdState::found) return;
    QAction* items[] = {f.MenuOBDCAN_500_11,    f.MenuOBDCAN_500_29,   f.MenuOBDCAN_250_11,
                        f.MenuOBDCAN_250_29,    f.MenuOBDJ1850_VPW,    f.MenuOBDJ1850_PWM,
                        f.MenuOBDKWP_2000_FAST, f.MenuOBDKWP_2000_SLOW};
    const unsigned protocol = obd_protocol();
    // Protocols 1 to 8 check the items in array order; for example, 5 checks J1850 VPW. Any other
    // value, 0 included, checks ISO 9141-2.
    if (protocol >= 1 && protocol <= 8)
        items[protocol - 1]->setChecked(true);
    else
        f.MenuOBDISO_9141_2->setChecked(true);
}

void main_frame_module_t::CheckOpenPort() {
    TMainForm& f = Form();
    QAction* items[] = {f.MenuCOM1, f.MenuCOM2, f.MenuCOM3, f.MenuCOM4,
                        f.MenuCOM5, f.MenuCOM6, f.MenuCOM7};
    const int port = com_port().port_number();
    // Ports 1 to 7 check their own item; for example, port 3 checks COM3. Another port that equals
    // the last port (8 unless set) checks the last-port item, and any other port leaves none
    // checked.
    if (port >= 1 && port <= 7)
        items[port - 1]->setChecked(true);
    else if (port == f.GetLastPort())
        f.MenuCOMLast->setChecked(true);
    else
        uncheck_all(f.PortItems);
}

void main_frame_module_t::RepickMapTab() {
    TMainForm& f = Form();
    const QWidget* shown = f.PanelsState.ShownTabPanel;
    // Acts only while a map page is shown. Kind 2 picks the 2D page and any other kind picks the
    // 3D page.
    if (shown != f.TabMap2D && shown != f.TabMap3D) return;
    f.ShowTab(mixt_enrichment_corr_kind() == 2 ? f.TabMap2D->objectName()
                                               : f.TabMap3D->objectName());
}
