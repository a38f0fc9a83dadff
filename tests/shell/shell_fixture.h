// A main window for tests: a program folder with the shipped languages, the resource form, and
// a main window whose tab and panel modules record what they are asked to do and whose main loop
// runs on a scripted line instead of a serial port.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/obd_channel.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "program_folder.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

using call_log_t = std::vector<std::string>;

// Writes "<operation>:<module>" for every call.
class recording_module_t : public view_module_t {
  public:
    recording_module_t(TMainForm& form, module_id id, QWidget* page, call_log_t& log)
        : view_module_t(form, id, page), log_(log) {}

    void Init() override { note("init"); }
    void Reset() override { note("reset"); }
    void UpdateLive() override { note("live"); }

    // Runs once inside the next pass, to let a test act from within a refresh.
    std::function<void()> during_pass;
    std::vector<std::uint32_t> pass_changes;  // Changes as each pass saw it

  protected:
    void RefreshPass() override {
        note("refresh");
        pass_changes.push_back(Changes);
        if (auto work = std::exchange(during_pass, nullptr)) work();
    }

  private:
    void note(const char* what) { log_.push_back(std::string(what) + ":" + module_name(Id())); }
    call_log_t& log_;
};

// The line the main loop talks to: the controller link's connected flag and bad-reply count are
// the real ones; reads succeed or fail as the test says.
struct scripted_line_t {
    bool live_ok = true;
    bool mapping_ok = true;
    bool obd_on = false;
    ObdState obd_state_now = ObdState::no_link;
    int live_reads = 0;
    int mapping_reads = 0;
    int obd_polls = 0;
    std::vector<bool> set_obd_active_calls;
    // Runs at each OBD poll (for a test that loses the OBD link at a given turn).
    std::function<void()> on_obd_poll;

    main_loop_io_t io() {
        main_loop_io_t io;
        io.is_connected = [] { return is_connected(); };
        io.read_live_data = [this] {
            ++live_reads;
            com_port().model().data_read_ended(
                line_side_t::controller, live_ok ? read_end_t::valid : read_end_t::short_read);
            return live_ok;
        };
        io.read_mapping_pressures = [this] {
            ++mapping_reads;
            return mapping_ok;
        };
        io.obd_active = [this] { return obd_on; };
        io.obd_poll = [this] {
            ++obd_polls;
            if (on_obd_poll) on_obd_poll();
        };
        io.obd_state = [this] { return obd_state_now; };
        io.set_obd_active = [this](bool on) {
            set_obd_active_calls.push_back(on);
            return on;
        };
        io.link_lost = [] { return controller_link_lost(); };
        return io;
    }
};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copy_languages();
        trash = std::make_unique<TTrashForm>(folder.program());
    }

    void TearDown() override {
        form.reset();
        trash.reset();
    }

    // The shipped language files, or only those named.
    void copy_languages(const QStringList& only = {}) {
        const QDir source(QStringLiteral(LANTERA_SOURCE_DIR) + "/data/localization");
        for (const QString& name : source.entryList({"*.txt"}, QDir::Files)) {
            if (!only.isEmpty() && !only.contains(name)) continue;
            QFile::remove(folder.program() + "/localization/" + name);
            QFile::copy(source.filePath(name), folder.program() + "/localization/" + name);
        }
    }

    // The languages the menu offers, in menu order.
    std::vector<QAction*> offered_languages() const {
        std::vector<QAction*> out;
        for (QAction* item : form->LanguageItems->actions())
            if (item->isVisible()) out.push_back(item);
        return out;
    }

    void write_language_file(const QString& name, const QByteArray& bytes) {
        QFile file(folder.program() + "/localization/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString settings_path() const { return trash->GetDirs().user_dir() + "/app.ini"; }

    // A main window with recording modules in every place but the window frame, or with the
    // program's own modules.
    void make_form(QStringList arguments = {}, bool recording = true) {
        main_form_options_t options;
        for (int i = 0; i < module_count && recording; ++i) {
            options.modules[i] = [this](TMainForm& f, module_id id, QWidget* page) {
                auto module = std::make_unique<recording_module_t>(f, id, page, log);
                recorders[static_cast<int>(id)] = module.get();
                return module;
            };
        }
        options.arguments = std::move(arguments);
        options.io = [this] { return line.io(); };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();  // ticks are run by the tests themselves
    }

    // The first showing and the first activation, as start-up brings them.
    void start_form() {
        form->FormShow();
        form->FormActivate();
        form->TimerVisualization->stop();
    }

    recording_module_t& recorder(module_id id) { return *recorders[static_cast<int>(id)]; }

    // The calls of one operation, in order ("refresh" -> module names).
    std::vector<std::string> calls(const std::string& operation) const {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            if (entry.rfind(operation + ":", 0) == 0)
                out.push_back(entry.substr(operation.size() + 1));
        return out;
    }

    program_folder_t folder;
    std::unique_ptr<TTrashForm> trash;
    std::unique_ptr<TMainForm> form;
    scripted_line_t line;
    call_log_t log;
    std::array<recording_module_t*, module_count> recorders{};
};
