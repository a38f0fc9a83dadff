// Connecting from the main window: the Port menu, the connection procedure and the whole-image
// read that follows it.
#include "shell/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/items.h"
#include "platform/format_float.h"
#include "platform/message_box.h"
#include "shell/car_data_form.h"
#include "shell/com_port_forms.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

namespace {

std::filesystem::path program_dir() {
    const QString dir =
        TrashForm ? TrashForm->GetDirs().exe_dir() : QCoreApplication::applicationDirPath();
    return std::filesystem::path(QFile::encodeName(dir).toStdString());
}

QWidget* make_choose_last_com_form(TMainForm& form) {
    auto* dialog = new TChooseLastCOMForm(form);
    form.RegisterDialog(dialog_id::ChooseLastCOMForm, dialog);
    // The dialog keeps the highest port; the settings file reads and writes it here.
    form.SettingsLinks().GetLastPort = [dialog] { return dialog->GetLastPort(); };
    form.SettingsLinks().SetLastPort = [dialog](int port) { dialog->SetLastPort(port); };
    text_bindings_t& texts = form.Texts().window(dialog_id::ChooseLastCOMForm);
    texts.text(dialog, 15009_tid);
    texts.text(dialog->ButtonOK, 20040_tid);
    texts.text(dialog->ButtonCancel, 20041_tid);
    return dialog;
}

QWidget* make_autodetect_com_form(TMainForm& form) {
    auto* dialog = new TAutodetectCOMForm(form);
    form.RegisterDialog(dialog_id::AutodetectCOMForm, dialog, nullptr,
                        [dialog] { dialog->AutodetectStep(); });
    text_bindings_t& texts = form.Texts().window(dialog_id::AutodetectCOMForm);
    texts.text(dialog, 12301_tid);
    texts.text(dialog->LabelProbingPort, 12300_tid);
    texts.text(dialog->ButtonCancel, 12302_tid);
    return dialog;
}

QWidget* make_car_data_form(TMainForm& form) {
    auto* dialog = new TCarDataForm(&form);
    form.RegisterDialog(dialog_id::CarDataForm, dialog, dialog);
    text_bindings_t& texts = form.Texts().window(dialog_id::CarDataForm);
    texts.text(dialog, 10820_tid);
    texts.font_only(dialog->EditRegistractionCode);
    texts.text(dialog->LabelRegistractionCode, 10800_tid);
    texts.text(dialog->GroupBoxMountData, 10813_tid);
    texts.text(dialog->LabelCylinderArr, 10802_tid);
    texts.items(dialog->ComboBoxCylinderArr,
                {{0, 10806_tid}, {1, 10807_tid}, {2, 10808_tid}, {3, 10809_tid}}, false);
    texts.text(dialog->LabelCylinderCount, 10803_tid);
    texts.text(dialog->LabelComprCapacity, 10804_tid);
    texts.text(dialog->LabelNozzleDiam, 10805_tid);
    texts.text(dialog->LabelMountDate, 10813_tid);
    texts.text(dialog->LabelYear, 10810_tid);
    texts.text(dialog->LabelMonth, 10811_tid);
    texts.text(dialog->LabelDay, 10812_tid);
    texts.text(dialog->LabelBrand, 10814_tid);
    texts.font_only(dialog->EditBrand);
    texts.text(dialog->LabelModel, 10815_tid);
    texts.font_only(dialog->EditModel);
    texts.text(dialog->LabelWhoMount, 10816_tid);
    texts.font_only(dialog->EditWhoMount);
    texts.text(dialog->ButtonEnter, 10817_tid);
    texts.text(dialog->ButtonExit, 10818_tid);
    texts.text(dialog->ButtonCancel, 10819_tid);
    return dialog;
}

}  // namespace

void add_connection_dialog_factories(std::array<window_factory_t, dialog_count>& factories) {
    factories[static_cast<int>(dialog_id::ChooseLastCOMForm)] = make_choose_last_com_form;
    factories[static_cast<int>(dialog_id::AutodetectCOMForm)] = make_autodetect_com_form;
    factories[static_cast<int>(dialog_id::CarDataForm)] = make_car_data_form;
}

transfer_progress_t down_panel_progress(TMainForm& form) {
    QProgressBar* bar = form.ProgressBarDownPanel;
    return [bar](int position, int maximum) {
        if (!bar) return;
        bar->setRange(0, maximum);
        bar->setValue(std::clamp(position, 0, maximum));
        bar->repaint();
    };
}

// ---- connecting ----

bool TMainForm::ConnectToPort(int port, bool show_warnings) {
    RaiseChanges(ChangeReload | ChangeObdReset);
    ResetPanels();  // closes the port and resets the image
    const connect_result_t result = connect_controller(port);
    if (!result.port_opened) {
        if (show_warnings)
            message_box(PortOpenFailedText, port_caption(port), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (result.connected) {
        ReadControllerParameters();
        return true;
    }
    if (show_warnings)
        message_box(
            NoControllerText,
            port_caption(port) + format_float(QStringLiteral(" (#0)"), result.identification),
            MB_OK | MB_ICONWARNING);
    return false;
}

void TMainForm::ReadControllerParameters() {
    const QString caption = port_caption(com_port().port_number());

    image_read_options_t options;
    options.template_dir = program_dir();
    // The read holds the line: no tick polls the controller while it runs, nor while the
    // question waits or the template goes in.
    options.set_up_blank_controller = [&] {
        return message_box(BlankControllerQuestion, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    options.before_template_write = [this] { repaint(); };
    options.progress = down_panel_progress(*this);
    const image_read_result_t result = read_controller_parameters(options);

    switch (result.status) {
        case image_read_status_t::declined:
            RaiseChanges(ChangeReload);
            ResetPanels();
            return;
        case image_read_status_t::failed:
            // Items that stayed unread would show, and could later be written back, as values
            // the controller does not hold: the program lets go of the controller instead.
            RaiseChanges(ChangeReload | ChangeObdReset);
            ResetPanels();
            message_box(LocalizedTexts.OperationFailedText, LocalizedTexts.OperationFailedCaption,
                        MB_OK | MB_ICONERROR);
            return;
        case image_read_status_t::complete:
            break;
    }
    if (result.template_failed) {
        message_box(LocalizedTexts.OperationFailedText, LocalizedTexts.OperationFailedCaption,
                    MB_OK | MB_ICONERROR);
        // The main loop runs inside the message box and may have lost the controller.
        if (!is_connected()) return;
    }
    hold_item_writes();
    RaiseChanges(ChangeImageRead);
    RefreshPanels();
    StartWriteBack();
}

// ---- the corrections written after a read ----

bool TMainForm::WriteBackRunning() const {
    return write_back_timer_ != nullptr && write_back_timer_->isActive();
}

void TMainForm::StartWriteBack() {
    stop_holding_item_writes();
    if (WriteBackRunning() || held_item_writes() == 0) return;
    write_back_hold_.emplace();
    write_back_timer_->start();
}

void TMainForm::WriteBackStep() {
    write_back_timer_->stop();
    // Another exchange with the controller (an image read, the port waiting on the line) keeps
    // the line for a turn; a line gone takes the rest of the writes with it, and the main loop
    // reports the lost link at its next tick.
    if (held_item_writes() != 0 && line_free_beyond(1) && !write_or_give_up(send_held_item_write))
        drop_held_item_writes();
    if (held_item_writes() != 0) {
        write_back_timer_->start();
    } else {
        write_back_hold_.reset();
    }
}

// ---- the Port menu ----

void TMainForm::MenuCOMClick(int port) {
    ConnectToPort(port, true);
}

void TMainForm::MenuCOMLastClick() {
    ConnectToPort(GetLastPort(), true);
}

void TMainForm::MenuSetLastPortClick() {
    ShowModalForm(Dialog(dialog_id::ChooseLastCOMForm));
}

void TMainForm::MenuAutodetectClick() {
    RaiseChanges(ChangeReload | ChangeObdReset);
    ResetPanels();
    ShowModalForm(Dialog(dialog_id::AutodetectCOMForm));
}
