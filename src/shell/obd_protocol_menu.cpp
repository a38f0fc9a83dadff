// The OBD menu: autodetection of the car's protocol and the nine fixed protocols, each run in
// the OBD protocol window, which the OBD windows provide at start-up.
#include <QDialog>

#include "diagnostics/obd_channel.h"
#include "link/controller_link.h"
#include "shell/main_form.h"

void TMainForm::MenuOBDAutodetectClick() {
    if (is_connected() && obd_active()) SelectOBDProtocol(0, obd_can_500_11);
}

void TMainForm::MenuOBDProtocolClick(int protocol) {
    if (is_connected() && obd_active()) {
        SelectOBDProtocol(1, protocol);
        return;
    }
    // Qt checked the item already: the marks go back to the protocol in use.
    RaiseChanges(ChangeObdConnected);
    RefreshPanels();
}

void TMainForm::SelectOBDProtocol(int mode, int protocol) {
    QDialog* window = Dialog(dialog_id::AutodetectOBDForm);
    if (!obd_active() || window == nullptr) return;
    // The views drop their OBD values before the interface starts over.
    RaiseChanges(ChangeObdReset);
    RefreshPanels();
    set_obd_active(false);
    set_obd_active(true);
    set_obd_protocol(static_cast<ObdProtocol>(protocol));
    QMetaObject::invokeMethod(window, "SetAutodetectState", Qt::DirectConnection, Q_ARG(int, mode),
                              Q_ARG(int, protocol));
    ShowModalForm(window);
    RaiseChanges(obd_state() == ObdState::found ? ChangeObdConnected : ChangeObdReset);
    RefreshPanels();
}
