#include "shell/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "link/controller_link.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "program_folder.h"
#include "shell/family_preset.h"
#include "shell/splash_screen.h"
#include "shell/trash_form.h"
#include "shell_fixture.h"

namespace {

TEST(FamilyPreset, FollowsTheCommandLine) {
    const std::optional<std::uint8_t> none;
    const struct {
        QStringList arguments;
        std::optional<std::uint8_t> preset;
    } cases[] = {
        {{}, pikar_default_type},
        {{"/opt/lantera"}, pikar_default_type},
        {{"/opt/lantera", "PIKAR"}, pikar_default_type},
        {{"/opt/lantera", "duro"}, duro_default_type},
        {{"/opt/lantera", "duro", "pikar"}, pikar_default_type},
        {{"/opt/lantera", "pikar", "duro"}, duro_default_type},
        {{"/opt/lantera", "pikar.ini"}, none},
        {{"/opt/lantera", "--duro"}, none},
        {{"/opt/lantera", "other"}, none},
        {{"Duro", "other"}, duro_default_type},  // the program's own path takes part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(controller_family_preset(c.arguments), c.preset);
    }
}

TEST(Startup, AMissingLanguageFolderIsShownAndNothingElseIsMadeOrWritten) {
    program_folder_t folder(false);
    message_box_script_t boxes;
    startup_plan_t plan;
    plan.program_folder = folder.program();
    EXPECT_EQ(run_program(plan), 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Localization dir not exist!");
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(TrashForm, nullptr);
    EXPECT_EQ(SplashScreen, nullptr);
    EXPECT_FALSE(QDir(folder.path("appdata")).exists());
}

// The start-up connection must not find a real device.
struct no_serial_device_t {
    no_serial_device_t() { ::setenv("LANTERA_COM1", "/nonexistent/serial", 1); }
    ~no_serial_device_t() { ::unsetenv("LANTERA_COM1"); }
};

TEST(Startup, RunsTheWindowsAndSavesTheSettingsAtTheEnd) {
    program_folder_t folder;
    no_serial_device_t no_device;
    for (const char* name : {"angielski.txt", "angielski.obd.txt"})
        QFile::copy(QStringLiteral(LANTERA_SOURCE_DIR) + "/data/localization/" + name,
                    folder.program() + "/localization/" + name);
    controller_link() = ControllerLink{};
    message_box_script_t boxes;
    QString title;
    bool value_dialog_made = false;
    // Once the window is up and the first ticks ran, note what is seen and close it.
    // Polled: start-up time varies with the machine's load.
    QTimer poll;
    int ticks_seen = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->isVisible() || ++ticks_seen < 15) return;
        poll.stop();
        title = MainForm->windowTitle();
        value_dialog_made = MainForm->Dialog(dialog_id::ModifyValueForm) != nullptr;
        MainForm->MenuTheme1->trigger();
        MainForm->MenuExit->trigger();
    });
    poll.start(20);
    startup_plan_t plan;
    plan.program_folder = folder.program();
    EXPECT_EQ(run_program(plan), 0);
    EXPECT_TRUE(title.startsWith("Lantera 2008 OBD ")) << title.toStdString();
    EXPECT_TRUE(value_dialog_made);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(TrashForm, nullptr);
    // The choice made while running was saved at the end.
    ini_file ini(folder.path("appdata/Corvane/Lantera 2008 OBD/app.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.read_integer("Main Form", "Theme", -1), 1);
}

// Every number in the settings file at one of the ends of what it can hold (or beyond, where it
// is no number and the default applies): the program starts, runs its first ticks (full screen
// among them) and ends, and what it saves lies within what each key's use takes.
TEST(Startup, ExtremeNumbersInTheSettingsFileStartAndEndTheProgramNormally) {
    const char* const extremes[] = {"2147483647", "-2147483648", "-1",
                                    "0",          "32768",       "99999999999999999999"};
    for (const char* number : extremes) {
        SCOPED_TRACE(number);
        program_folder_t folder;
        no_serial_device_t no_device;
        QFile::copy(QStringLiteral(LANTERA_SOURCE_DIR) + "/data/localization/angielski.txt",
                    folder.program() + "/localization/angielski.txt");
        controller_link() = ControllerLink{};
        message_box_script_t boxes;

        // The keys as the program itself lists them, flags among them.
        std::vector<setting_row_t> numeric;
        {
            TTrashForm trash(folder.program());
            TMainForm form;
            for (const setting_row_t& row : form.SettingsKeys().rows())
                if (!row.key.isEmpty() && row.type != setting_type::text) numeric.push_back(row);
        }
        ASSERT_GE(numeric.size(), 20u);
        const QString ini_path = folder.path("appdata/Corvane/Lantera 2008 OBD/app.ini");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ini_path).path()));
        {
            ini_file ini(ini_path);
            for (const setting_row_t& row : numeric)
                ini.write_string(row.section, row.key, QString::fromLatin1(number));
            ASSERT_TRUE(ini.save());
        }

        QSize outer, work;
        QTimer poll, watchdog;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!MainForm || !MainForm->isVisible()) return;
            // Once the full-screen action has been carried out, and a little later.
            const bool started = (MainForm->PanelsState.StartupActions & StartupFullScreen) == 0;
            if ((!started || waited.elapsed() < 500) && waited.elapsed() < 20000) return;
            poll.stop();
            EXPECT_TRUE(started);
            outer = MainForm->frameGeometry().size();
            work = MainForm->screen()->availableGeometry().size();
            MainForm->MenuExit->trigger();
            watchdog.start(30000);
        });
        // A program that goes on after its window closed fails here instead of hanging.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not end when its window closed";
            QCoreApplication::exit(1);
        });
        poll.start(20);
        startup_plan_t plan;
        plan.program_folder = folder.program();
        EXPECT_EQ(run_program(plan), 0);
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_TRUE(outer.isValid());
        EXPECT_LE(outer.width(), work.width());
        EXPECT_LE(outer.height(), work.height());
        // A stored width beyond the work area's gives a window as wide as the work area.
        if (QByteArray(number) == "2147483647") {
            EXPECT_EQ(outer.width(), work.width());
        }

        ini_file saved(ini_path);
        ASSERT_TRUE(saved.load());
        for (const setting_row_t& row : numeric) {
            SCOPED_TRACE(row.key.toStdString());
            // The keys of modules this window is built without keep what the file had.
            const QString text = saved.read_string(row.section, row.key, "");
            if (text == number) continue;
            bool is_number = false;
            const int value = text.toInt(&is_number);
            EXPECT_TRUE(is_number) << text.toStdString();
            EXPECT_GE(value, row.limits.min);
            EXPECT_LE(value, row.limits.max);
        }
    }
}

// Throws from a live tick, which runs inside the event loop.
class throwing_module_t : public view_module_t {
  public:
    using view_module_t::view_module_t;
    void UpdateLive() override { throw std::runtime_error("broken tick"); }
};

TEST(Startup, NoExceptionLeavesTheEventLoop) {
    program_folder_t folder;
    no_serial_device_t no_device;
    QFile::copy(QStringLiteral(LANTERA_SOURCE_DIR) + "/data/localization/angielski.txt",
                folder.program() + "/localization/angielski.txt");
    message_box_script_t boxes;
    // Close the window once a broken tick has been reported; start-up time varies with the
    // machine's load, so poll instead of guessing a delay. The watchdog fails instead of hanging.
    bool still_running = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool reported = !boxes.calls().empty();
        if (MainForm && (reported || waited.elapsed() > 20000)) {
            still_running = reported;
            poll.stop();
            MainForm->close();
        }
    });
    poll.start(20);
    startup_plan_t plan;
    plan.program_folder = folder.program();
    plan.modules[static_cast<int>(module_id::Advanced)] = [](TMainForm& f, module_id id,
                                                             QWidget* page) {
        return std::make_unique<throwing_module_t>(f, id, page);
    };
    EXPECT_EQ(run_program(plan), 0);
    EXPECT_TRUE(still_running);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls()[0].text, "broken tick");
}

}  // namespace
