// Connecting from the main window and what the File, Port and Add-ons menus do with the
// controller: the dialogs these commands show, the file dialogs (which tests replace), the
// names parameter files are saved under and the work-time report.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "link/image_transfer.h"
#include "shell/startup.h"

class TMainForm;
struct LocalizedTexts_t;
struct WorkTimeCounters;

// Adds the factories of the last-port, port autodetection and car data dialogs.
void add_connection_dialog_factories(std::array<window_factory_t, dialog_count>& factories);

// Shows a whole-image transfer on the down panel's progress bar, repainting it at once (the
// transfer holds the user-interface thread, and no event loop may run inside it).
transfer_progress_t down_panel_progress(TMainForm& form);

// What a parameter file dialog asks for.
struct file_choice_t {
    bool save = false;
    QString filter;  // Qt form: "kind (*.ecu *.eep)"
    QString folder;  // where the dialog starts
};
// Shows a file dialog and returns the chosen path, empty when cancelled.
using file_chooser_t = std::function<QString(TMainForm& form, const file_choice_t& choice)>;
// Replaces the file dialog (tests answer it by script); an empty chooser restores the
// program's own. Returns the chooser it replaced.
file_chooser_t set_file_chooser(file_chooser_t chooser);

// The name a parameter file is saved under: ".ecu" is added unless the name holds it already.
QString parameter_file_name(const QString& chosen);

// Tells the installer that a file could not be loaded or saved (a failed save leaves the old file
// as it was): the failed-operation text of his language, then, when given, which file and the
// system's reason.
void show_operation_failed(const LocalizedTexts_t& texts, const QString& why = {});

// The work-time message: both counters with their shares, in the current language.
QString work_time_report(const LocalizedTexts_t& texts, const WorkTimeCounters& first,
                         const WorkTimeCounters& second);
