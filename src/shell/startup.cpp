#include "shell/startup.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

#include "link/pause.h"
#include "platform/message_box.h"
#include "platform/modify_value_form.h"
#include "shell/caption_bar.h"
#include "shell/connection.h"
#include "shell/input_probe.h"
#include "shell/splash_screen.h"
#include "shell/trash_form.h"

namespace {

// The program ends when its main window closes, whatever other window is still shown: a dialog
// made before the main window was first shown may not count as the main window's own for the
// window system, and would otherwise keep the program running with no window to end it from.
class end_with_main_window_t : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            // Looked at once the close is over: a refused close leaves the window shown.
            QMetaObject::invokeMethod(
                this,
                [watched] {
                    if (auto* w = qobject_cast<QWidget*>(watched); w && w->isHidden())
                        QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

constexpr int steps_per_picture = 16;

QWidget* make_modify_value_form(TMainForm& form) {
    auto* dialog = new TModifyValueForm(&form);
    form.RegisterDialog(dialog_id::ModifyValueForm, dialog);
    // Its own caption is set by each caller.
    text_bindings_t& texts = form.Texts().window(dialog_id::ModifyValueForm);
    texts.text(dialog->LabelValue, 20057_tid);
    texts.text(dialog->ButtonSave, 20058_tid);
    texts.text(dialog->ButtonCancel, 20059_tid);
    return dialog;
}

// The forms that exist are destroyed in the order the rest of the program relies on: the
// resource form first (the main window still exists), then the splash screen, then the main
// window with its dialogs.
void shut_down() {
    delete TrashForm;
    delete SplashScreen;
    delete MainForm;
}

}  // namespace

std::array<window_factory_t, dialog_count> startup_plan_t::default_dialog_factories() {
    std::array<window_factory_t, dialog_count> factories;
    factories[static_cast<int>(dialog_id::ModifyValueForm)] = make_modify_value_form;
    add_connection_dialog_factories(factories);
    factories[static_cast<int>(dialog_id::MiniRestoreCloseForm)] = make_caption_bar;
    return factories;
}

void show_exception_box(const QString& message) {
    message_box(message, "Lantera", MB_OK | MB_ICONERROR);
}

lantera_application_t::lantera_application_t(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Lantera");
}

bool lantera_application_t::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        show_exception_box(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        show_exception_box(QString());
    }
    return false;
}

namespace {

// For the benchmarks: LANTERA_EVENT_GAPS=FILE logs every gap of more than 15 ms between two
// runs of the event loop, as seen by a 10 ms timer: lines of "monotonic-ms gap-ms".
void log_event_loop_gaps() {
    const char* path = std::getenv("LANTERA_EVENT_GAPS");
    if (path == nullptr || *path == '\0') return;
    std::FILE* log = std::fopen(path, "w");
    if (log == nullptr) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    auto last = std::make_shared<QElapsedTimer>();
    last->start();
    QObject::connect(timer, &QTimer::timeout, [log, last] {
        const double gap = static_cast<double>(last->nsecsElapsed()) / 1e6;
        last->start();
        if (gap > 15.0) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(
                log, "%.3f %.3f\n",
                static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6,
                gap);
            std::fflush(log);
        }
    });
    timer->start(10);
}

// For the start-up benchmark: LANTERA_QUIT_AT_FIRST_PAINT=1 ends the program once its main window
// has been painted for the first time.
class quit_at_first_paint_t : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !quitting_ && widget != nullptr &&
            widget->window() == MainForm) {
            quitting_ = true;
            // Every loop ends, a dialog's the start-up opened too.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    bool quitting_ = false;
};

}  // namespace

int run_program(startup_plan_t plan) {
    try {
        // Throws "Localization dir not exist!" before any window exists.
        new TTrashForm(plan.program_folder);
        TrashForm->GetLocalization().set_report([](const QString& message) {
            message_box(message, "Lantera", MB_OK | MB_ICONWARNING);
        });
        if (!TrashForm->SettingsLoadError().isEmpty())
            message_box(TrashForm->GetSettings().path() + "\n" + TrashForm->SettingsLoadError() +
                            "\nThe settings are not saved in this run.",
                        "Lantera", MB_OK | MB_ICONWARNING);

        new TSplashScreen();
        SplashScreen->SetStepsPerImage(steps_per_picture);
        SplashScreen->ShowNextImage();

        main_form_options_t options;
        options.modules = plan.modules;
        options.arguments = QCoreApplication::arguments();
        new TMainForm(std::move(options));
        SplashScreen->AdvanceProgress();
        for (int i = 0; i < dialog_count; ++i) {
            if (plan.dialogs[i]) plan.dialogs[i](*MainForm);
            SplashScreen->AdvanceProgress();
        }

        if (SplashScreen->ShowNextImage()) {
            plain_sleep(100);
            while (SplashScreen->isVisible()) {
                for (int k = 0; k < SplashScreen->GetStepsPerImage(); ++k)
                    SplashScreen->AdvanceProgress();
                plain_sleep(100);
                if (!SplashScreen->ShowNextImage()) break;
            }
        }

        end_with_main_window_t ender;
        MainForm->installEventFilter(&ender);
        quit_at_first_paint_t quitter;
        if (qEnvironmentVariableIsSet("LANTERA_QUIT_AT_FIRST_PAINT"))
            qApp->installEventFilter(&quitter);
        MainForm->show();
        log_event_loop_gaps();
        const auto input_probe = start_input_probe();
        QApplication::exec();
        qApp->removeEventFilter(&quitter);
        MainForm->removeEventFilter(&ender);
    } catch (const std::exception& e) {
        show_exception_box(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        show_exception_box(QString());
    }
    // Only a main window that loaded the settings may write them back.
    if (MainForm && MainForm->PanelsState.Activated) save_settings_reporting(*MainForm);
    shut_down();
    return 0;
}
