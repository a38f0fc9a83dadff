/*
 * Tests ini_file, which holds a settings text of sections and keys in memory and loads it from, or
 * saves it to, a path. Text-only tests fill it with set_text; the file tests work in a temporary
 * folder. Lookups ignore case, and writes edit lines in place while keeping comments, blank lines
 * and line ends. A failed save must name the path, leave the existing file untouched and keep the
 * new values in memory.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "support/full_disk.h"
#include "support/hang_watchdog.h"

namespace {

// Gives an empty array when the file cannot be opened, so a content comparison then fails instead
// of the test stopping.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ini_file from_text(const char* text) {
    // The path is never loaded or saved here, so it only has to be a name.
    ini_file ini(QStringLiteral("unused.ini"));
    ini.set_text(QString::fromUtf8(text));
    return ini;
}

TEST(IniFile, MatchesSectionsAndKeysWithoutRegardToCase) {
    // Spaces around key names and values are trimmed, as the expected results below show.
    const ini_file ini = from_text("[Settings]\n  Last Port =  5  \nLanguage= polski \n");
    EXPECT_EQ(ini.read_integer(QStringLiteral("SETTINGS"), QStringLiteral("last port"), 8), 5);
    EXPECT_EQ(ini.read_string(QStringLiteral("settings"), QStringLiteral("LANGUAGE"), QString()),
              QStringLiteral("polski"));
    EXPECT_TRUE(ini.value_exists(QStringLiteral("Settings"), QStringLiteral("language")));
    EXPECT_FALSE(ini.value_exists(QStringLiteral("Main Form"), QStringLiteral("language")));
}

TEST(IniFile, ReadsWholeDecimalIntegersElseTheDefault) {
    // Leading spaces and a '+' sign are allowed. Fractions, hex, trailing text, empty values and
    // out-of-range numbers give the default 99. A number in double quotes is read without the
    // quotes.
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {" -3 ", -3}, {"+7", 7},   {"12abc", 99},       {"1.5", 99},
        {"", 99},   {"0x10", 99}, {"abc", 99}, {"99999999999", 99}, {"\"4\"", 4},
    };
    for (auto [value, expected] : cases) {
        const ini_file ini = from_text((std::string("[S]\nK=") + value + "\n").c_str());
        EXPECT_EQ(ini.read_integer(QStringLiteral("S"), QStringLiteral("K"), 99), expected)
            << value;
    }
    const ini_file ini = from_text("[S]\n");
    EXPECT_EQ(ini.read_integer(QStringLiteral("S"), QStringLiteral("Missing"), 8), 8);
}

TEST(IniFile, ReadsBooleansAsNonZeroIntegers) {
    // Each case is value, default, expected. A number reads as true when non-zero; text that is
    // not a number returns the default, whatever it is.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"1", false, true},  {"0", true, false},    {"2", false, true},
        {"yes", true, true}, {"yes", false, false},
    };
    for (auto [value, def, expected] : cases) {
        const ini_file ini = from_text((std::string("[S]\nB=") + value + "\n").c_str());
        EXPECT_EQ(ini.read_bool(QStringLiteral("S"), QStringLiteral("B"), def), expected) << value;
    }
}

TEST(IniFile, WritesInPlaceAndKeepsOtherLines) {
    ini_file ini = from_text(
        "; written by hand\n"
        "[Main Form]\n"
        "Theme=1\n"
        "\n"
        "[Settings]\n"
        "Last Port=8\n"
        "; ports above 8 are rare\n");
    // The section and key are matched without regard to case, and the line keeps its original
    // spelling; only the value changes.
    ini.write_integer(QStringLiteral("main form"), QStringLiteral("THEME"), 2);
    // New keys go after the section's last key line, before the trailing comment. Booleans are
    // written as 1 and 0.
    ini.write_bool(QStringLiteral("Settings"), QStringLiteral("Flag"), true);
    ini.write_bool(QStringLiteral("Settings"), QStringLiteral("Other"), false);
    // A section that does not exist yet is appended after a blank line, with its name spelled as
    // given.
    ini.write_string(QStringLiteral("Duro.Advanced"), QStringLiteral("ShowCOI"),
                     QStringLiteral("<<"));
    EXPECT_EQ(ini.text(), QStringLiteral("; written by hand\n"
                                         "[Main Form]\n"
                                         "Theme=2\n"
                                         "\n"
                                         "[Settings]\n"
                                         "Last Port=8\n"
                                         "Flag=1\n"
                                         "Other=0\n"
                                         "; ports above 8 are rare\n"
                                         "\n"
                                         "[Duro.Advanced]\n"
                                         "ShowCOI=<<\n"));
}

TEST(IniFile, ValuesCannotBreakTheFileApart) {
    ini_file ini = from_text("");
    // The newline in the value must not produce a separate line that reads back as key b, so the
    // section still lists only K.
    ini.write_string(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\nb=c"));
    EXPECT_EQ(ini.section_keys(QStringLiteral("S")), QStringList{QStringLiteral("K")});
}

TEST(IniFile, ErasesASectionWithItsKeys) {
    // [A] and [a] are the same section, so erasing removes both blocks along with their keys.
    ini_file ini = from_text("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n");
    ini.erase_section(QStringLiteral("a"));
    EXPECT_FALSE(ini.section_exists(QStringLiteral("A")));
    EXPECT_EQ(ini.text(), QStringLiteral("[B]\ny=2\n"));
}

TEST(IniFile, KeepsWindowsLineEnds) {
    // A CRLF file keeps CRLF on the rewritten line.
    ini_file ini = from_text("[S]\r\nK=1\r\n");
    ini.write_integer(QStringLiteral("S"), QStringLiteral("K"), 2);
    EXPECT_EQ(ini.text(), QStringLiteral("[S]\r\nK=2\r\n"));
}

TEST(IniFile, AMissingFileIsEmptyAndTheFirstSaveCreatesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    // Loading a path that does not exist succeeds and leaves no sections.
    ini_file ini(path);
    QString error;
    ASSERT_TRUE(ini.load(&error)) << error.toStdString();
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.write_integer(QStringLiteral("Settings"), QStringLiteral("Current Port"), 3);
    ini.write_string(QStringLiteral("Settings"), QStringLiteral("Language"),
                     QStringLiteral("Polski ąę"));
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    // Exactly one file is left in the folder, so no temporary or backup copy remains beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("app.ini")});

    ini_file again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.read_integer(QStringLiteral("settings"), QStringLiteral("current port"), 1), 3);
    EXPECT_EQ(again.read_string(QStringLiteral("Settings"), QStringLiteral("Language"), QString()),
              QStringLiteral("Polski ąę"));
}

TEST(IniFile, ReadsAHandEditedWesternFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    // Byte 0xE9 alone is not valid UTF-8; the reader still yields é, taking it as a Western
    // single-byte character.
    write_all(path, QByteArray("[S]\nName=Caf\xE9\n"));
    ini_file ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.read_string(QStringLiteral("S"), QStringLiteral("Name"), QString()),
              QString::fromUtf8("Café"));
}

TEST(IniFile, ReportsWhatIsNoRegularFileWithoutOpeningIt) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("app.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so load has to reject non-regular
    // files before opening them. The watchdog is armed for exactly that case.
    hang_watchdog_t watchdog("reading a named pipe as a settings file");
    // A folder where the file should be, a pipe that no program writes to, a device.
    for (const QString& path : {dir.path(), pipe, QStringLiteral("/dev/zero")}) {
        ini_file ini(path);
        QString error;
        // A folder, the pipe and /dev/zero each fail to load, and each error message names its
        // path.
        EXPECT_FALSE(ini.load(&error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

TEST(IniFile, ReportsAFolderThatRefusesTheFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/app.ini");
    write_all(path, "[S]\nK=1\n");
    // The superuser ignores folder permissions; a system folder that takes no files stands in.
    const bool root = geteuid() == 0;
    const QString target = root ? QStringLiteral("/sys/app.ini") : path;
    // With read and execute only, the existing file stays readable but nothing can be created in
    // the folder.
    if (!root) QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    ini_file ini(target);
    ini.set_text(QStringLiteral("[S]\nK=1\n"));
    ini.write_integer(QStringLiteral("S"), QStringLiteral("K"), 2);
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    // Even though the save failed, the new value stays in memory.
    EXPECT_EQ(ini.read_integer(QStringLiteral("S"), QStringLiteral("K"), 0), 2);
    if (!root) {
        // Write permission is given back before the check so QTemporaryDir can still delete the
        // folder afterwards.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(read_all(path), QByteArray("[S]\nK=1\n"));
    }
}

TEST(IniFile, AFullDiskLeavesTheOldFileByteForByteAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.ini"));
    const QByteArray old = "; kept by hand\r\n[Main Form]\r\nWidth=800\r\n[Mine]\r\nKey=1\r\n";
    write_all(path, old);
    ini_file ini(path);
    ASSERT_TRUE(ini.load());
    ini.write_integer(QStringLiteral("Main Form"), QStringLiteral("Width"), 1024);
    QString error;
    bool saved = true;
    {
        // Only the first save runs inside full_disk_t's scope; the second save below runs after it
        // has ended.
        full_disk_t full;
        saved = ini.save(&error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // The message carries the system text for EFBIG, so the cause reported by the failing write
    // reaches the caller.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << error.toStdString();
    // The old file, CRLF line ends included, is byte-for-byte the same after the failed save.
    EXPECT_EQ(read_all(path), old);
    // With room again, the same save goes through.
    ASSERT_TRUE(ini.save());
    // Only the value changes; the comment, the other section and the CRLF line ends all stay.
    EXPECT_EQ(read_all(path), QByteArray(old).replace("800", "1024"));
}

TEST(IniFile, ReportsAMissingFolder) {
    QTemporaryDir dir;
    // save does not create missing parent folders, so this fails with a non-empty error.
    ini_file ini(dir.filePath(QStringLiteral("no/such/folder/app.ini")));
    ini.write_integer(QStringLiteral("S"), QStringLiteral("K"), 1);
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
