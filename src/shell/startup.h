// The program's start-up and shut-down: the resource form, the splash screen, the main window
// and the dialogs in their fixed order, the event loop, then the ordered shut-down.
#pragma once

#include <QApplication>
#include <QString>
#include <array>
#include <functional>

#include "shell/dialogs.h"
#include "shell/main_form.h"

// Makes one of the dialog windows, parented to the main window. A dialog that mirrors
// parameters or has a live hook joins the main window's passes (TMainForm::RegisterDialog), and
// every dialog registers its texts (TMainForm::Texts().window(id)) here.
using window_factory_t = std::function<QWidget*(TMainForm& form)>;

struct startup_plan_t {
    // The modules of the tabs and side panels; see main_form_options_t.
    std::array<module_factory_t, module_count> modules;
    // The dialogs by id, made in their creation order; a dialog without a factory is not made.
    std::array<window_factory_t, dialog_count> dialogs = default_dialog_factories();
    // Where localization/, font/ and schemat/ lie; empty: beside the executable.
    QString program_folder;

    // The dialogs the shell itself provides (the value dialog and the dialogs of connecting).
    static std::array<window_factory_t, dialog_count> default_dialog_factories();
};

// The application object: no exception leaves an event handler; it is shown in a message box
// and the program goes on.
class lantera_application_t : public QApplication {
  public:
    lantera_application_t(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception's message the way the program shows every error that ends an operation.
void show_exception_box(const QString& message);

// Runs the program inside an existing application object; returns 0.
int run_program(startup_plan_t plan);
