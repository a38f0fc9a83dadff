// The File menu's parameter files and the factory settings, on the simulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "connect_fixture.h"
#include "link/expected_requests.h"
#include "link/live_data.h"
#include "support/full_disk.h"
#include "support/hang_watchdog.h"

namespace {

using expected::operator+;

// Fixture for the File menu tests: it writes test files into the program's eeprom folder, answers
// every file dialog with a set name and records each request in choices.
class FileMenu : public ConnectTest {
  protected:
    // The folder the dialogs must offer and where the helpers below create files; the tests
    // compare choices[0].folder with it.
    QString eeprom_dir() const { return trash->GetDirs().eeprom_dir(); }

    // Answers the file dialogs with `name`, keeping what they were asked.
    void answer_file_dialog(const QString& name, std::function<void()> meanwhile = {}) {
        // Captures name and meanwhile by value so the chooser stays valid after this call returns;
        // meanwhile runs while the dialog counts as open, before the name is handed back, which is
        // how a test drops the link mid-dialog.
        set_file_chooser([this, name, meanwhile](TMainForm&, const file_choice_t& choice) {
            choices.push_back(choice);
            if (meanwhile) meanwhile();
            return name;
        });
    }

    // Returns the full path so a test can hand it straight to answer_file_dialog; a failed open
    // fails the test but does not stop it.
    QString write_file(const QString& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = eeprom_dir() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }

    // Under POSIX, opening a FIFO to read blocks with no writer, and opening it to write blocks
    // with no reader, so the tests that use one run under a hang watchdog.
    QString make_fifo(const QString& name) {
        const QString path = eeprom_dir() + "/" + name;
        EXPECT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0);
        return path;
    }

    // One entry per dialog shown, in order; staying empty means no dialog was opened.
    std::vector<file_choice_t> choices;
};

TEST_F(FileMenu, LoadsAFileWritesItAndReadsTheControllerBack) {
    // The live data shows the engine on gas while the file loads; the expected requests below
    // include one 'B' between the write and the read-back.
    sim.set_live_word(live_word::on_gas, 1);
    connect_window();
    // Starts from the controller's own image and changes a parameter word, a 3D map cell, a gas
    // point and word 36, so the write covers several blocks.
    ParameterImage patched;
    ASSERT_TRUE(image_from_bytes(sim.image(), patched));
    patched.param_words[5] = 0x0055;
    patched.param_words[36] = 0x7777;  // a work-time word: never taken from a file
    patched.map3d_cell(7, 2) = 131;
    patched.map_gas_points[4] = 61;
    answer_file_dialog(write_file("patched.eep", bytes_of(patched)));
    message_box_script_t boxes;

    form->MenuLoadParameters->trigger();

    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_FALSE(choices[0].save);
    EXPECT_EQ(choices[0].folder, eeprom_dir());
    EXPECT_EQ(choices[0].filter, "Controller parameter files (*.ecu *.eep)");

    // What the controller should end with: the file's contents with words 35 to 38 zeroed, which
    // drops the 0x7777, and word 0 set to the image marker.
    ParameterImage written = patched;
    for (int i = 35; i <= 38; ++i) written.param_words[i] = 0;
    written.param_words[0] = ParameterImage::image_marker;
    // The order is part of the check: every item except the marker first, the marker parameter
    // last, then 'B', then a full read of the image.
    const request_list_t expected = expected::every_item_but_the_marker(written) +
                                    expected::param(0, ParameterImage::image_marker) +
                                    request_list_t{{'B', 0, 0, 0}} + image_read_requests();
    EXPECT_EQ(controller_requests(), expected);
    EXPECT_EQ(sim.image(), bytes_of(written));
    // The program's image equals the controller's after the load, so it was read back rather than
    // kept from the file.
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    // The progress bar ends at the read-back's step count.
    EXPECT_EQ(form->ProgressBarDownPanel->value(), read_image_steps);
}

TEST_F(FileMenu, RefusesAFileOfTheWrongSizeAndWritesNothing) {
    connect_window();
    const std::vector<std::uint8_t> image = sim.image();
    struct case_t {
        const char* what;
        QString path;
    };
    // One byte short and one byte long of the simulator's image, a path with no file, and three
    // paths that are not regular files.
    const case_t cases[] = {
        {"462 bytes", write_file("short.eep", {image.begin(), image.end() - 1})},
        {"464 bytes", write_file("long.eep",
                                 [&] {
                                     auto b = image;
                                     b.push_back(0);
                                     return b;
                                 }())},
        {"missing", eeprom_dir() + "/missing.eep"},
        // Nothing else is read, and none of these may block the program.
        {"a named pipe", make_fifo("pipe.eep")},
        {"a folder",
         [&] {
             QDir(eeprom_dir()).mkdir("folder.eep");
             return eeprom_dir() + "/folder.eep";
         }()},
        {"a device", "/dev/zero"},
    };
    // Held across all the cases; the pipe and /dev/zero are the paths whose open or read could
    // block or never end.
    hang_watchdog_t watchdog("loading a file that is not a regular file");
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        parameter_image().map2d[3] = 7;  // whatever the program holds is read back
        // Clears the simulator's record so each case sees only its own requests.
        sim.clear_frames();
        answer_file_dialog(c.path);
        message_box_script_t boxes;
        form->MenuLoadParameters->trigger();
        // Each case ends in the operation-failed box, with only the read-back sent and the
        // controller's image untouched.
        expect_operation_failed(boxes);
        EXPECT_EQ(controller_requests(), image_read_requests());
        EXPECT_EQ(sim.image(), image);
        // Holds only if the read-back replaced the map2d change made at the top of the loop.
        EXPECT_EQ(bytes_of(parameter_image()), image);
        // A refused file leaves the link up.
        EXPECT_TRUE(is_connected());
    }
}

TEST_F(FileMenu, SavesTheImageUnderANameEndingInEcu) {
    struct case_t {
        const char* chosen;
        const char* saved;
    };
    // The cases show the rule: ".ecu" is added unless the name already carries ".ecu", even before
    // another suffix, and the check is case-sensitive, so "CAR.ECU" gains a second suffix.
    for (const case_t& c : {case_t{"car", "car.ecu"}, case_t{"car.ecu", "car.ecu"},
                            case_t{"car.ecu.bak", "car.ecu.bak"}, case_t{"CAR.ECU", "CAR.ECU.ecu"}})
        EXPECT_EQ(parameter_file_name(c.chosen), c.saved) << c.chosen;

    connect_window();
    // Answers with "car", which is saved as car.ecu.
    answer_file_dialog(eeprom_dir() + "/car");
    message_box_script_t boxes;
    form->MenuSaveParameters->trigger();
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].save);
    EXPECT_EQ(choices[0].folder, eeprom_dir());
    EXPECT_EQ(choices[0].filter, "Controller parameter files (*.ecu)");
    QFile saved(eeprom_dir() + "/car.ecu");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The file holds exactly the program's image, which equals the simulator's.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), sim.image());
    // Saving sends nothing to the controller.
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(FileMenu, TellsWhenTheFileCannotBeSaved) {
    connect_window();
    // The parent folder does not exist, so the open fails with ENOENT and the box must carry that
    // error's system text after the path.
    answer_file_dialog(eeprom_dir() + "/no-such-folder/car.ecu");
    message_box_script_t boxes;
    form->MenuSaveParameters->trigger();
    expect_save_failed(boxes, eeprom_dir() + "/no-such-folder/car.ecu", std::strerror(ENOENT));
}

TEST_F(FileMenu, AFullDiskKeepsTheOldFileByteForByteAndSaysWhy) {
    connect_window();
    // An existing file of the full parameter size, all 0x5a, which the failed save must leave as
    // it was.
    const std::vector<std::uint8_t> old(parameter_file_size, 0x5a);
    const QString path = write_file("car.ecu", old);
    answer_file_dialog(path);
    message_box_script_t boxes;
    {
        // Scoped to the save alone, so the reads below run after the block closes.
        full_disk_t full;
        form->MenuSaveParameters->trigger();
    }
    // The full disk shows up as EFBIG in the message.
    expect_save_failed(boxes, path, std::strerror(EFBIG));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), old);
    // Only car.ecu is left in the folder: the failed save leaves no other file behind.
    EXPECT_EQ(QDir(eeprom_dir()).entryList(QDir::Files), QStringList("car.ecu"));
}

TEST_F(FileMenu, NeverSavesOverAPipeOrAFolder) {
    connect_window();
    const QString pipe = make_fifo("pipe.ecu");
    ASSERT_TRUE(QDir(eeprom_dir()).mkdir("folder.ecu"));
    // Opening the pipe to write would block with no reader, so the loop runs under a watchdog.
    hang_watchdog_t watchdog("saving over a file that is not a regular file");
    for (const QString& target : {pipe, eeprom_dir() + "/folder.ecu"}) {
        SCOPED_TRACE(target.toStdString());
        answer_file_dialog(target);
        message_box_script_t boxes;
        form->MenuSaveParameters->trigger();
        // Both targets are refused with a message naming the path as not a regular file.
        expect_save_failed(boxes, target, target + " is not a regular file");
    }
    EXPECT_FALSE(QFileInfo(pipe).isFile());  // still the pipe, not replaced by a file
    // The folder is still a folder.
    EXPECT_TRUE(QFileInfo(eeprom_dir() + "/folder.ecu").isDir());
    EXPECT_EQ(QDir(eeprom_dir()).entryList(QDir::Files), QStringList());  // no temporary left
}

TEST_F(FileMenu, AReportThatCannotBeSavedIsToldAsEveryFailedSaveIsInTheChosenLanguage) {
    connect_window();
    // An old 100-byte report that the failed print must keep byte for byte.
    const std::vector<std::uint8_t> old(100, 0x25);
    const QString kept = write_file("report.pdf", old);
    const QString nowhere = eeprom_dir() + "/no-such-folder/report.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    {
        // The missing folder gives ENOENT, as it does for parameter files.
        printer.setOutputFileName(nowhere);
        message_box_script_t boxes;
        form->PrintReport(printer);
        expect_save_failed(boxes, nowhere, std::strerror(ENOENT));
    }
    {
        printer.setOutputFileName(kept);
        message_box_script_t boxes;
        {
            // The disk is full only around the print; the old report must stay unchanged and EFBIG
            // must appear in the message.
            full_disk_t full;
            form->PrintReport(printer);
        }
        expect_save_failed(boxes, kept, std::strerror(EFBIG));
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), old);
    }
    // Switches to German and lets pending events run before printing; the same missing-folder
    // failure must then come in German with the caption "Fehler".
    form->MenuDeutsh->trigger();
    QCoreApplication::processEvents();
    printer.setOutputFileName(nowhere);
    message_box_script_t boxes;
    form->PrintReport(printer);
    expect_one_box(boxes,
                   "Der Vorgang konnte nicht abgeschlossen werden.\n\n" + nowhere + ": " +
                       std::strerror(ENOENT),
                   "Fehler", MB_OK | MB_ICONERROR);
    // Restores English, again letting pending events run.
    form->MenuEnglish->trigger();
    QCoreApplication::processEvents();
}

TEST_F(FileMenu, RestoresTheFactorySettingsOnlyOnYes) {
    // The controller starts with its own value in parameter 5 before connecting.
    sim.set_param(5, 0x0999);
    // A pikar controller, so the pikar template is the one restored.
    connect_window(sim::type_pikar, "pikar");
    {
        message_box_script_t boxes;
        boxes.answer(IDNO);
        // Answering No must send nothing.
        form->MenuSwitchDriverToManufactor->trigger();
        expect_one_box(boxes,
                       "Restore the factory settings of the controller?\nAll current settings will "
                       "be overwritten.",
                       "Factory settings", MB_YESNO | MB_ICONQUESTION);
        EXPECT_TRUE(controller_requests().empty());
    }
    message_box_script_t boxes;
    boxes.answer(IDYES);
    form->MenuSwitchDriverToManufactor->trigger();
    // Yes brings only the question, with no further box.
    EXPECT_EQ(boxes.calls().size(), 1u);
    // Loads the pikar template from the program folder into the program's image; with word 0 set
    // to the marker, that image is what the controller must hold.
    ASSERT_EQ(load_image_file(folder.program().toStdString() + "/" + pikar_template_name),
              image_file_status_t::ok);
    ParameterImage expected = parameter_image();
    expected.param_words[0] = ParameterImage::image_marker;
    EXPECT_EQ(sim.image(), bytes_of(expected));
    EXPECT_TRUE(is_connected());
}

TEST_F(FileMenu, ReportsAMissingTemplateAndReadsTheControllerBack) {
    connect_window();
    // The default controller's template is deleted, so Yes leads to a second box reporting the
    // failure.
    QFile::remove(folder.program() + "/" + duro_template_name);
    const std::vector<std::uint8_t> image = sim.image();
    message_box_script_t boxes;
    boxes.answer(IDYES);
    form->MenuSwitchDriverToManufactor->trigger();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "The operation could not be completed.");
    // Nothing is written: only the read-back is sent, and the controller's image is unchanged.
    EXPECT_EQ(controller_requests(), image_read_requests());
    EXPECT_EQ(sim.image(), image);
}

// The main loop runs inside the file dialogs and the question, so the controller can be lost
// while they are open; the command must then end without touching the line or a file.
class LostWhileAsking : public message_box_script_t {
  public:
    // Wraps the scripted boxes so that showing one first drops the link, with the same two calls
    // as the test's lose_link, and only then answers as scripted.
    explicit LostWhileAsking(TMainForm& form) : form_(form) {}
    int show(const QString& text, const QString& caption, unsigned flags) override {
        form_.RaiseChanges(ChangeReload);
        form_.ResetPanels();
        return message_box_script_t::show(text, caption, flags);
    }

  private:
    TMainForm& form_;
};

TEST_F(FileMenu, DoesNothingWhenTheLinkIsLostWhileAsking) {
    connect_window();
    const QString file = write_file("good.eep", sim.image());
    // These two calls leave the window disconnected, as checked after each case.
    auto lose_link = [this] {
        form->RaiseChanges(ChangeReload);
        form->ResetPanels();
    };
    struct case_t {
        const char* what;
        std::function<void()> run;
    };
    const case_t cases[] = {
        {"load",
         [&] {
             // The dialog drops the link before it returns the file.
             answer_file_dialog(file, lose_link);
             form->MenuLoadParameters->trigger();
         }},
        {"save",
         [&] {
             answer_file_dialog(eeprom_dir() + "/lost.ecu", lose_link);
             form->MenuSaveParameters->trigger();
         }},
        {"factory settings",
         [&] {
             // The question drops the link before it is answered Yes.
             LostWhileAsking boxes(*form);
             boxes.answer(IDYES);
             form->MenuSwitchDriverToManufactor->trigger();
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes any box that the reconnection shows.
        message_box_script_t reconnecting;
        // Each case starts connected, since the case before it lost the link.
        form->MenuCOM3->trigger();
        ASSERT_TRUE(is_connected());
        sim.clear_frames();
        c.run();
        // Each command ends disconnected with nothing sent.
        EXPECT_FALSE(is_connected());
        EXPECT_TRUE(controller_requests().empty());
    }
    // The save case left no file.
    EXPECT_FALSE(QFile::exists(eeprom_dir() + "/lost.ecu"));
}

TEST_F(FileMenu, DoNothingWithoutAController) {
    // A window with no connection: load, save and factory settings open no dialog, show no box and
    // write no file.
    make_window();
    answer_file_dialog(eeprom_dir() + "/x.ecu");
    message_box_script_t boxes;
    form->MenuLoadParameters->trigger();
    form->MenuSaveParameters->trigger();
    form->MenuSwitchDriverToManufactor->trigger();
    EXPECT_TRUE(choices.empty());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(QFile::exists(eeprom_dir() + "/x.ecu"));
}

}  // namespace
