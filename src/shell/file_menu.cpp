// The File menu's parameter files and the factory settings of the Add-ons menu: each writes a
// whole image to the controller and reads it back, so the views show what the controller holds.
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <utility>

#include "link/controller_link.h"
#include "link/image_transfer.h"
#include "link/parameter_file.h"
#include "platform/message_box.h"
#include "shell/connection.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

namespace {

QString run_file_dialog(TMainForm& form, const file_choice_t& choice) {
    QPointer<QFileDialog> dialog = new QFileDialog(&form, QString(), choice.folder, choice.filter);
    dialog->setObjectName(QStringLiteral("ParameterFileDialog"));
    dialog->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Recorded like every modal dialog, so a lost link closes it.
    const int result = form.ShowModalForm(dialog);
    QString chosen;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        delete dialog;
    }
    return chosen;
}

file_chooser_t& chooser() {
    static file_chooser_t current;
    return current;
}

QString choose_file(TMainForm& form, const file_choice_t& choice) {
    return chooser() ? chooser()(form, choice) : run_file_dialog(form, choice);
}

QString eeprom_dir() {
    return TrashForm ? TrashForm->GetDirs().eeprom_dir() : QString();
}

std::filesystem::path path_of(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

std::filesystem::path installed_program_dir() {
    return TrashForm ? path_of(TrashForm->GetDirs().exe_dir()) : std::filesystem::path();
}

}  // namespace

void show_operation_failed(const LocalizedTexts_t& texts, const QString& why) {
    const QString text =
        why.isEmpty() ? texts.OperationFailedText : texts.OperationFailedText + "\n\n" + why;
    message_box(text, texts.OperationFailedCaption, MB_OK | MB_ICONERROR);
}

file_chooser_t set_file_chooser(file_chooser_t replacement) {
    return std::exchange(chooser(), std::move(replacement));
}

QString parameter_file_name(const QString& chosen) {
    // Case matters: "CAR.ECU" gets the suffix as well, as it always has.
    return chosen.contains(QLatin1String(".ecu")) ? chosen : chosen + QLatin1String(".ecu");
}

void TMainForm::MenuLoadParametersClick() {
    if (!is_connected()) return;
    const QString name = choose_file(
        *this, {false, LocalizedTexts.ParameterFileKind + " (*.ecu *.eep)", eeprom_dir()});
    // The main loop runs while the dialog is open; the controller may be gone by now.
    if (!is_connected() || name.isEmpty()) return;
    repaint();
    if (load_image_file(path_of(name)) == image_file_status_t::ok) {
        write_image(down_panel_progress(*this));
    } else {
        // The image is unchanged and nothing was written.
        show_operation_failed(LocalizedTexts);
        if (!is_connected()) return;
    }
    ReadControllerParameters();
}

void TMainForm::MenuSaveParametersClick() {
    if (!is_connected()) return;
    const QString name =
        choose_file(*this, {true, LocalizedTexts.ParameterFileKind + " (*.ecu)", eeprom_dir()});
    // A link lost meanwhile has reset the image: there is nothing of the controller to save.
    if (!is_connected() || name.isEmpty()) return;
    const QString file = parameter_file_name(name);
    std::string why;
    if (save_image_file(path_of(file), &why) != image_file_status_t::ok)
        show_operation_failed(LocalizedTexts, file + ": " + QString::fromLocal8Bit(why));
}

void TMainForm::MenuSwitchDriverToManufactorClick() {
    if (!is_connected()) return;
    const int answer = message_box(LocalizedTexts.FactoryResetQuestion,
                                   LocalizedTexts.FactoryResetCaption, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES || !is_connected()) return;
    repaint();
    const std::filesystem::path path = factory_template_path(installed_program_dir());
    if (!path.empty() && load_image_file(path) == image_file_status_t::ok) {
        write_image(down_panel_progress(*this));
    } else {
        show_operation_failed(LocalizedTexts);
        if (!is_connected()) return;
    }
    ReadControllerParameters();
}
