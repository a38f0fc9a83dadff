/*
 * Tests the main window's settings file and its placement rules. The first tests call
 * main_window_placement directly with a client size, frame margins, work area and optional stored
 * position. The Settings fixture writes an ini text before the form is made, because the settings
 * object reads the file when it is created. start_form or SaveSettings then writes the file, and
 * reread loads it from disk again. The tests cover defaults on a fresh start, odd stored values, a
 * round trip of the user's choices, keys kept as stored, restoring linked controls through their
 * handlers, an unreadable language file, the window size, and saves that cannot be written.
 */
#include "shell/app_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <cerrno>
#include <cstring>

#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "shell_fixture.h"
#include "support/full_disk.h"

namespace {

// A work area of 1280 × 1000 at the origin, shared by most placement cases.
const QRect work(0, 0, 1280, 1000);

TEST(WindowPlacement, CentresTheStoredClientSizeInTheWorkArea) {
    // The margins add 4 to the width and 32 to the height, so the window is 804 × 632. With no
    // stored position it is centred: left (1280 − 804) / 2 = 238, top (1000 − 632) / 2 = 184.
    const QRect r = main_window_placement({800, 600}, {2, 30, 2, 2}, work, {}, {});
    EXPECT_EQ(r.size(), QSize(804, 632));
    EXPECT_EQ(r.topLeft(), QPoint((1280 - 804) / 2, (1000 - 632) / 2));
}

TEST(WindowPlacement, KeepsTheWindowInsideTheWorkAreaOnlyAtTheTopLeft) {
    const struct {
        const char* what;
        QSize client;
        std::optional<int> left, top;
        QRect work;
        QRect expected;
    } cases[] = {
        {"left of the work area", {800, 600}, -100, 50, work, QRect(0, 50, 800, 600)},
        {"far to the right", {800, 600}, 5000, 50, work, QRect(5000, 50, 800, 600)},
        {"wider than the work area", {2000, 600}, 0, 0, work, QRect(0, 0, 1280, 600)},
        {"work area not at the origin",
         {800, 600},
         10,
         10,
         QRect(100, 40, 1180, 960),
         QRect(100, 40, 800, 600)},
        {"centred in a shifted work area",
         {800, 600},
         {},
         {},
         QRect(100, 40, 1180, 960),
         QRect(190, 180, 800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No margins are passed, so the window rectangle is the client size. An empty left and top
        // means the window is centred.
        EXPECT_EQ(main_window_placement(c.client, {}, c.work, c.left, c.top), c.expected);
    }
}

class Settings : public ShellTest {
  protected:
    // The file is loaded anew from disk, so the checks see what was written and not what is held
    // in memory.
    ini_file reread() const {
        ini_file ini(settings_path());
        EXPECT_TRUE(ini.load());
        return ini;
    }
    void write_settings(const QByteArray& text) {
        QFile file(settings_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The settings object is made again after the write, because it reads the file only when
        // it is created.
        trash = std::make_unique<TTrashForm>(folder.program());  // reads it at creation
    }
};

TEST_F(Settings, AFreshStartWritesEveryKeyWithItsDefault) {
    ASSERT_FALSE(QFile::exists(settings_path()));
    make_form();
    start_form();
    const ini_file ini = reread();
    const struct {
        const char* section;
        const char* key;
        QString value;
    } expected[] = {
        {"Duro.Main Form", "LastTab", "TabParameters"},
        {"Duro.Main Form", "Full Screen.On", "0"},
        {"Duro.Settings", "SpacePetrolLpgSwitch", "1"},
        {"Settings", "Last Port", "8"},
        {"Settings", "Language", "angielski"},
        {"Main Form", "Theme", "2"},
        {"Duro.Oscilloscopes", "ButtonHeight", "<<"},
        {"Duro.Oscilloscopes", "Injector8LPG", "0"},
        {"Duro.Oscilloscopes", "Mesh", "0"},
        {"Duro.Oscilloscopes", "MinMax", "0"},
        {"Duro.Advanced", "ShowCOI", ">>"},
        {"Duro.Advanced", "ShowMapGas", ">>"},
        {"Duro.Plot3D Form", "Width", "497"},
        {"Duro.Plot3D Form", "Height", "580"},
        {"Duro.Plot3D Form", "Distance", "18000"},
        {"Duro.Plot3D Form", "Fi", "45"},
        {"Duro.Plot3D Form", "MeshY", "100"},
        {"Duro.Plot3D Form", "ShowHide", ">>"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.section) + "/" + e.key);
        EXPECT_EQ(ini.read_string(e.section, e.key, "(missing)"), e.value);
    }
    // These keys are checked only for presence, because their values depend on the test screen.
    for (const char* key :
         {"Width", "Height", "Top", "Left", "Full Screen.LeftBefore", "Full Screen.TopBefore",
          "Full Screen.RightBefore", "Full Screen.BottomBefore"})
        EXPECT_TRUE(ini.value_exists("Duro.Main Form", key)) << key;
    // The stored port the first tick connects to is the default COM1, and it is what the file
    // says even before the first tick has connected.
    EXPECT_EQ(startup_port(form->PanelsState.StartupActions), 1);
    EXPECT_EQ(ini.read_integer("Settings", "Current Port", -1), 1);
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");
    EXPECT_TRUE(form->MenuTheme2->isChecked());
    EXPECT_TRUE(form->MenuEnglish->isChecked());
}

TEST_F(Settings, PendingStartupActionsAreSavedAsTheUsersSettings) {
    write_settings("[Duro.Main Form]\nFull Screen.On=1\n[Settings]\nCurrent Port=5\n");
    make_form();
    start_form();
    const ini_file ini = reread();
    EXPECT_EQ(ini.read_integer("Settings", "Current Port", -1), 5);
    EXPECT_TRUE(ini.read_bool("Duro.Main Form", "Full Screen.On", false));
    // The low two bits of the startup actions hold the full-screen and connect requests. Both are
    // expected to be pending.
    EXPECT_EQ(form->PanelsState.StartupActions & 3, StartupFullScreen | StartupConnect);
}

TEST_F(Settings, OddValuesBehaveAsTheSettingsFileAlwaysHad) {
    write_settings(
        "[Main Form]\nTheme=7\n[Settings]\nLanguage=xyz\nCurrent Port=-1\n"
        "[Duro.Main Form]\nLastTab=TabNowhere\n");
    make_form();
    message_box_script_t boxes;
    start_form();
    // None of these odd values raises a message box.
    EXPECT_TRUE(boxes.calls().empty());
    // Theme 7: nothing selected, nothing checked, and no Theme key written.
    for (QAction* a : form->ThemeItems->actions()) EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(trash->GetThemes().current_index(), 0);
    // Language xyz: no language applied or checked; the stored value stays.
    EXPECT_TRUE(trash->GetLocalization().current_language().isEmpty());
    for (QAction* a : form->LanguageItems->actions()) EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(form->MenuFile->title(), QString::fromUtf8("Plik"));  // the design text
    // Current Port -1: only the low 9 bits are kept.
    EXPECT_EQ(startup_port(form->PanelsState.StartupActions), 511);
    // An unknown tab shows the Parameters tab.
    EXPECT_EQ(form->GetShownTabName(), "TabParameters");

    const ini_file ini = reread();
    // No theme is checked, so no Theme is written: the stored value stays as it was.
    EXPECT_EQ(ini.read_integer("Main Form", "Theme", -1), 7);
    EXPECT_EQ(ini.read_string("Settings", "Language", ""), "xyz");
    EXPECT_EQ(ini.read_integer("Settings", "Current Port", 0), 511);
}

TEST_F(Settings, APortAbove511KeepsItsLowNineBits) {
    write_settings("[Settings]\nCurrent Port=600\n");
    make_form();
    start_form();
    // Only the low nine bits are kept: 600 & 511 = 88.
    EXPECT_EQ(startup_port(form->PanelsState.StartupActions), 88);
}

TEST_F(Settings, RoundTripsTheUsersChoices) {
    write_settings(
        "[Main Form]\nTheme=0\n[Settings]\nLanguage=polski\nLast Port=12\n"
        "[Duro.Main Form]\nLastTab=TabDiagnostic\nFull Screen.LeftBefore=11\n"
        "Full Screen.TopBefore=22\nFull Screen.RightBefore=633\nFull Screen.BottomBefore=544\n"
        "[Duro.Settings]\nSpacePetrolLpgSwitch=0\n");
    make_form();
    start_form();
    EXPECT_TRUE(form->MenuTheme0->isChecked());
    EXPECT_TRUE(form->MenuPolish->isChecked());
    EXPECT_EQ(form->GetShownTabName(), "TabDiagnostic");
    EXPECT_FALSE(form->MenuAutoPetrolLPGSwitch->isChecked());
    EXPECT_EQ(form->GetLastPort(), 12);
    EXPECT_EQ(form->MenuCOMLast->text(), "COM12");

    // The file is removed before saving, so each value read back comes from the form's state and
    // not from the text written earlier.
    QFile::remove(settings_path());
    ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
    const ini_file ini = reread();
    EXPECT_EQ(ini.read_integer("Main Form", "Theme", -1), 0);
    EXPECT_EQ(ini.read_string("Settings", "Language", ""), "polski");
    EXPECT_EQ(ini.read_integer("Settings", "Last Port", 0), 12);
    EXPECT_EQ(ini.read_string("Duro.Main Form", "LastTab", ""), "TabDiagnostic");
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.LeftBefore", 0), 11);
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.BottomBefore", 0), 544);
    EXPECT_FALSE(ini.read_bool("Duro.Settings", "SpacePetrolLpgSwitch", true));
}

TEST_F(Settings, KeepsTheKeysOfPartsNotBuiltYet) {
    // The stored ">>" and 30 differ from the defaults a fresh start writes ("<<" and 45), so
    // reading them back shows the stored values were kept.
    write_settings("[Duro.Oscilloscopes]\nButtonHeight=>>\nGasTemp=1\n[Duro.Plot3D Form]\nFi=30\n");
    make_form();
    start_form();
    const ini_file ini = reread();
    EXPECT_EQ(ini.read_string("Duro.Oscilloscopes", "ButtonHeight", ""), ">>");
    EXPECT_TRUE(ini.read_bool("Duro.Oscilloscopes", "GasTemp", false));
    EXPECT_EQ(ini.read_integer("Duro.Plot3D Form", "Fi", 0), 30);
}

TEST_F(Settings, RestoresLinkedControlsThroughTheirHandlers) {
    write_settings(
        "[Duro.Oscilloscopes]\nButtonHeight=>>\nPressure=1\nRevolutions=1\nLambda1=1\n"
        "GasTemp=1\nReductorTemp=1\nInjector1Petrol=1\nInjector2Petrol=1\nMesh=1\n"
        "[Duro.Advanced]\nShowCOI=<<\nShowISP=>>\n");
    make_form();
    settings_links_t& links = form->SettingsLinks();
    QString hide_caption = "<<";
    int hide_clicks = 0;
    // The links are replaced by test doubles before start_form, so restoring goes through them.
    // The hide handler changes the caption to ">>", which matches the stored value and keeps a
    // second click from happening.
    links.OscilloscopesParamHide = {[&] { return hide_caption; },
                                    [&] {
                                        ++hide_clicks;
                                        hide_caption = ">>";
                                    }};
    std::array<int, 4> section_toggles{};
    for (int i = 0; i < 4; ++i)
        links.AdvancedSections[i] = {[] { return QString("<<"); },
                                     [&, i] { ++section_toggles[i]; }};
    std::vector<std::unique_ptr<QCheckBox>> boxes;
    for (int i = 0; i < oscilloscope_channel_count; ++i) {
        boxes.push_back(std::make_unique<QCheckBox>());
        links.OscilloscopeChannels[i] = boxes.back().get();
    }
    QCheckBox mesh, min_max;
    links.OscilloscopesMesh = &mesh;
    links.OscilloscopesMinMax = &min_max;
    std::vector<QCheckBox*> clicked;
    // The checkbox handler checks the box and records it, so the order in which restoring reaches
    // the boxes can be compared.
    links.CheckBox = [&](QCheckBox* box) {
        box->setChecked(true);
        clicked.push_back(box);
    };
    start_form();

    EXPECT_EQ(hide_clicks, 1);
    // Equal captions change nothing; any other text toggles once.
    EXPECT_EQ(section_toggles, (std::array<int, 4>{0, 1, 1, 1}));
    // At most four channels, in the load order; the lambda box is not restored.
    EXPECT_EQ(clicked, (std::vector<QCheckBox*>{boxes[0].get(), boxes[1].get(), boxes[2].get(),
                                                boxes[3].get(), &mesh}));
    // Channel boxes beyond the first four stay unchecked, and so does the min-max box.
    EXPECT_FALSE(boxes[4]->isChecked());
    EXPECT_FALSE(boxes[6]->isChecked());
    EXPECT_FALSE(min_max.isChecked());
}

// Replaces a language's main file by something that cannot be read as one.
void spoil(const QString& path, const char* how) {
    // Whatever was at the path, a file or a folder, is removed first. For "missing" neither branch
    // below runs, so nothing is left there.
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (QByteArray(how) == "a folder") {
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (QByteArray(how) == "a named pipe") {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0);
    }
}

TEST_F(Settings, AStoredLanguageThatCannotBeReadStartsInEnglishAndStaysStored) {
    for (const char* how : {"missing", "a folder", "a named pipe"}) {
        SCOPED_TRACE(how);
        // Each way starts with no window, so the spoiled file is seen by a newly made form.
        form.reset();
        spoil(folder.program() + "/localization/polski.txt", how);
        write_settings("[Settings]\nLanguage=polski\n");
        make_form();
        message_box_script_t boxes;
        start_form();
        // Told once, then the window has the texts and the title of the shipped default.
        ASSERT_EQ(boxes.calls().size(), 1u);
        // The one message names the file that could not be read.
        EXPECT_TRUE(boxes.calls()[0].text.contains("polski.txt"));
        EXPECT_EQ(trash->GetLocalization().current_language(), "angielski");
        EXPECT_TRUE(form->MenuEnglish->isChecked());
        EXPECT_EQ(form->MenuFile->title(), "File");
        EXPECT_TRUE(form->windowTitle().startsWith("Lantera 2008 OBD "))
            << form->windowTitle().toStdString();
        // The installer's choice is not overwritten by the stand-in.
        EXPECT_EQ(reread().read_string("Settings", "Language", ""), "polski");
    }
    // Until the installer picks a language.
    form->MenuEnglish->trigger();
    // After English is chosen explicitly, a save replaces the stored "polski".
    ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
    EXPECT_EQ(reread().read_string("Settings", "Language", ""), "angielski");
}

// The first showing as the program brings it, and what the window then looks like.
class WindowSize : public Settings {
  protected:
    void show_form() {
        form->show();
        QCoreApplication::processEvents();  // the first activation is posted
        // The visualization timer is stopped and the layout coalescer settled, so the sizes
        // measured afterwards do not change under the checks.
        form->TimerVisualization->stop();
        form->PanelsState.Layout.Coalescer->settle();
    }
    QRect work_area() const { return form->screen()->availableGeometry(); }
    // The frame and the menu bar around the client area.
    QSize around_client() const { return form->frameGeometry().size() - form->ClientArea->size(); }
};

TEST_F(WindowSize, WithoutSettingsTheClientAreaHasTheDesignSize) {
    make_form();
    show_form();
    // The space left for the client area is the work area minus the frame and the menu bar.
    const QSize room = work_area().size() - around_client();
    ASSERT_GE(room.height(), 600) << "the test screen must take a design-size window";
    // The design size of 800 × 600 is bounded by the room available. The ASSERT above ensures the
    // height is never cut.
    EXPECT_EQ(form->ClientArea->size(), QSize(800, 600).boundedTo(room));
    EXPECT_EQ(form->DownPanel->height(), 80);
    // What is stored is the client size, so the next start gets the same window.
    const ini_file ini = reread();
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Width", 0), form->ClientArea->width());
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Height", 0), 600);
}

TEST_F(WindowSize, AStoredSizeComesBackAsTheClientSize) {
    write_settings("[Duro.Main Form]\nWidth=700\nHeight=500\nLeft=30\nTop=40\n");
    make_form();
    show_form();
    EXPECT_EQ(form->ClientArea->size(), QSize(700, 500));
    // The stored Left and Top place the frame's top-left corner, while Width and Height give the
    // client size.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(30, 40));
    ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
    const ini_file ini = reread();
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Width", 0), 700);
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Height", 0), 500);
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Left", 0), 30);
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Top", 0), 40);
}

TEST_F(Settings, AnUnwritableFileIsReportedAndNothingElseChanges) {
    make_form();
    start_form();
    // The file's folder does not exist, so SaveSettings fails and reports why through the error
    // string.
    ini_file elsewhere(folder.path("no such folder/app.ini"));
    QString error;
    EXPECT_FALSE(SaveSettings(*form, elsewhere, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Settings, AFullDiskKeepsTheSettingsFileByteForByteAndTellsTheInstaller) {
    // The installer's own comment, section and key, and the program's keys.
    write_settings("; my notes\n[Mine]\nKey=1\n[Settings]\nLanguage=angielski\n");
    make_form();
    start_form();
    QFile file(settings_path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(before.startsWith("; my notes\n[Mine]\nKey=1\n"));
    // Choosing another theme makes the content to save differ from the file. A byte-for-byte
    // unchanged file then shows the write failed, rather than that there was nothing to write.
    form->MenuTheme1->trigger();  // something new to save

    message_box_script_t boxes;
    {
        // Writes fail only while full lives. The block ends it before the file is read back.
        full_disk_t full;
        save_settings_reporting(*form);
    }
    ASSERT_EQ(file.open(QIODevice::ReadOnly), true);
    EXPECT_EQ(file.readAll(), before);
    ASSERT_EQ(boxes.calls().size(), 1u);
    // In the installer's language, then which file and why.
    EXPECT_EQ(boxes.calls()[0].text, "The operation could not be completed.\n\n" + settings_path() +
                                         ": " + std::strerror(EFBIG));
    EXPECT_EQ(boxes.calls()[0].caption, "Error");
    EXPECT_EQ(boxes.calls()[0].flags, unsigned(MB_OK | MB_ICONERROR));
    // Only app.ini matches the pattern, so no other file named after it is left beside it.
    EXPECT_EQ(QDir(trash->GetDirs().user_dir()).entryList({"app.ini*"}, QDir::Files),
              QStringList("app.ini"));
}

}  // namespace
