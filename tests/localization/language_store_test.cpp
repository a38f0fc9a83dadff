/*
 * Tests localization_t as a cache of languages kept in one folder. get(name) reads name.txt with
 * its header and name.obd.txt as entries only, with the OBD texts replacing main ones. The table
 * is cached even when both files are missing, and never read again. find returns the cached table
 * or null. Lines skipped in either file go to the report callback once, in one message; a read
 * failure throws std::runtime_error naming the file, and what was read stays cached. Each test
 * gets its own temporary folder and collects the reports.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "localization/localization.h"

namespace {

class LanguageStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        store.set_folder(folder.path());
        store.set_report([this](const QString& message) { reports << message; });
    }

    void write(const QString& file_name, const QByteArray& bytes) {
        QFile file(folder.filePath(file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that opens but fails when read.
    void write_unreadable(const QString& file_name) {
        // Reading /proc/self/mem from offset 0 fails on Linux, which gives a file that opens but
        // fails when read.
        ASSERT_TRUE(QFile::link("/proc/self/mem", folder.filePath(file_name)));
    }

    // Reading the language fails with a message that starts with prefix.
    void expect_error(const QByteArray& name, const QString& prefix) {
        // Fails the test if get returns normally, and otherwise checks only the start of the
        // message.
        try {
            store.get(name);
            FAIL() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(prefix)) << e.what();
        }
    }

    QTemporaryDir folder;
    localization_t store;
    QStringList reports;
};

TEST_F(LanguageStore, ReadsTheShippedFormOfBothFiles) {
    store.set_folder(LANTERA_SOURCE_DIR "/tests/localization/fixtures/localization");
    const lang_data_t& table = store.get("wzor");
    EXPECT_EQ(table.charset, 238);
    EXPECT_EQ(table.decoded_font_name(), "Tahoma");
    EXPECT_EQ(table.decoded(12000_tid),
              QString::fromUtf8("Nie można otworzyć pliku.\nSprawdź połączenie."));
    EXPECT_EQ(table.decoded(12001_tid), QString::fromUtf8("Żółć\tgęślą jaźń"));
    // The same id is in both fixture files, and the OBD file's text wins.
    EXPECT_EQ(table.text(20316_tid), "z pliku OBD");  // the OBD file overrides the main file
    EXPECT_EQ(table.decoded(TextId(60100)), QString::fromUtf8("Układ pomiaru przepływu powietrza"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(LanguageStore, MissingFilesGiveAnEmptyTableQuietly) {
    const lang_data_t& table = store.get("czeski");
    EXPECT_TRUE(table.texts.empty());
    EXPECT_TRUE(table.font_name.isEmpty());
    EXPECT_EQ(table.charset, default_charset);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(LanguageStore, ReadsEachLanguageOnceAndKeepsIt) {
    EXPECT_EQ(store.find("polski"), nullptr);
    write("polski.txt", "238\nTahoma\n10063=Polski\n");
    // The table's address is kept, so after both files are rewritten, get must return the same
    // object with the old text.
    const lang_data_t* first = &store.get("polski");
    write("polski.txt", "238\nTahoma\n10063=zmieniony\n");
    write("czeski.txt", "238\nTahoma\n10063=pozdě\n");
    store.get("czeski");  // read while czeski.txt was there
    QFile::remove(folder.filePath("czeski.txt"));

    EXPECT_EQ(&store.get("polski"), first);
    EXPECT_EQ(store.find("polski"), first);
    EXPECT_EQ(first->text(10063_tid), "Polski");
    EXPECT_EQ(store.get("czeski").text(10063_tid), "pozdě");
}

TEST_F(LanguageStore, MissingLanguageIsCachedEmptyAndNotLookedForAgain) {
    // The empty table cached for a missing language is returned again, even after its file
    // appears.
    store.get("niemiecki");
    write("niemiecki.txt", "1\nArial\n10062=Deutsch\n");
    EXPECT_FALSE(store.get("niemiecki").has_text(10062_tid));
}

TEST_F(LanguageStore, MissingMainFileStillTakesTheObdFile) {
    write("tajski.obd.txt", "60300=misfire\n");
    const lang_data_t& table = store.get("tajski");
    EXPECT_EQ(table.text(TextId(60300)), "misfire");
    EXPECT_TRUE(table.font_name.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(LanguageStore, CurrentLanguageStartsEmptyAndNamesTheTableForTheCharset) {
    EXPECT_TRUE(store.current_language().isEmpty());
    // A table for the empty name exists from the start, and current_charset follows the table for
    // current_language(), which is assigned through the returned reference and loaded on demand.
    EXPECT_EQ(store.current_charset(), default_charset);  // the unnamed language: no files
    EXPECT_NE(store.find(""), nullptr);

    write("rosyjski.txt", "204\nArial\n");
    store.current_language() = "rosyjski";
    EXPECT_EQ(store.current_charset(), 204);
}

TEST_F(LanguageStore, SkippedLinesAreReportedOnceForBothFiles) {
    write("polski.txt", "238\nTahoma\n10061=a\nzepsuta linia\n10062=b\n");
    write("polski.obd.txt", "60100=x\nP0101 y\n");
    store.get("polski");
    store.get("polski");
    ASSERT_EQ(reports.size(), 1);
    // One message covers both files, main first, each with its path, the count and 1-based line
    // numbers within that file.
    EXPECT_EQ(reports[0], "Lang file : " + folder.filePath("polski.txt") +
                              "\n1 line without a text number was skipped: line 4.\n"
                              "OBD lang file : " +
                              folder.filePath("polski.obd.txt") +
                              "\n1 line without a text number was skipped: line 2.");
    EXPECT_EQ(store.get("polski").text(10062_tid), "b");
}

TEST_F(LanguageStore, ReportNamesAMissingCharsetAndListsManyLinesShortly) {
    QByteArray bytes = "Polish\nTahoma\n";
    for (int i = 0; i < 12; ++i) bytes += "broken\n";
    write("polski.txt", bytes);
    store.get("polski");
    ASSERT_EQ(reports.size(), 1);
    // The broken lines are 3 to 14; only the first ten numbers are listed, followed by "...".
    EXPECT_TRUE(reports[0].contains("Line 1 holds no charset number")) << reports[0].toStdString();
    EXPECT_TRUE(
        reports[0].contains("12 lines without a text number were skipped: lines 3, 4, 5, "
                            "6, 7, 8, 9, 10, 11, 12, ..."))
        << reports[0].toStdString();
}

TEST_F(LanguageStore, ReadFailureOfTheMainFileNamesIt) {
    write_unreadable("litewski.txt");
    write("litewski.obd.txt", "60100=x\n");
    expect_error("litewski", "Lang file : " + folder.filePath("litewski.txt") + "\n");
    // The throw leaves the language cached, so find still returns a table.
    EXPECT_NE(store.find("litewski"), nullptr);  // what was read stays cached
}

TEST_F(LanguageStore, ReadFailureOfTheObdFileKeepsTheMainTexts) {
    write("ukrainski.txt", "204\nArial\n10061=read\n");
    write_unreadable("ukrainski.obd.txt");
    expect_error("ukrainski", "OBD lang file : " + folder.filePath("ukrainski.obd.txt") + "\n");
    // The second get returns the cached table without throwing again, and it keeps the main file's
    // text.
    EXPECT_EQ(store.get("ukrainski").text(10061_tid), "read");
}

}  // namespace
