/*
 * Checks the language files shipped in data/localization, once for each of six languages. The main
 * file must hold every text id that scan_source_tree finds in the sources, with no skipped-line
 * reports, a font name and a known charset. Every line of both files must decode in that charset's
 * code page without replacement characters. Every entry must have an id followed by a punctuation
 * separator. The OBD file must describe every trouble code the English one does, under the same
 * ids and codes. A missing file is recorded as a failure and the test moves on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>

#include "localization/localization.h"
#include "platform/code_page.h"
#include "text_id_scan.h"

// The languages the program ships must name every text the code asks for, and their bytes
// must all mean something in the code page their charset line names.

namespace {

// Every path is built from the LANTERA_SOURCE_DIR string macro.
const QString source_root = LANTERA_SOURCE_DIR;
const QString language_folder = source_root + "/data/localization";

class ShippedLanguage : public ::testing::TestWithParam<const char*> {
  protected:
    QString file_path(const char* suffix) const {
        return language_folder + "/" + GetParam() + suffix;
    }
    // Fails the test when a file the program ships is not there.
    bool present(const QString& path) const {
        // Uses ADD_FAILURE rather than an assertion, so the caller can return or go on to the
        // other file.
        if (QFileInfo::exists(path)) return true;
        ADD_FAILURE() << "The shipped language file " << path.toStdString()
                      << " is missing; the program needs it in data/localization.";
        return false;
    }
};

TEST_P(ShippedLanguage, HoldsEveryTextIdTheCodeUses) {
    // Without this guard, a wrong root would find no ids in use, and the check would pass with
    // nothing to compare.
    ASSERT_TRUE(QFileInfo::exists(source_root + "/src/localization/text_id.h"))
        << "source tree not found at " << source_root.toStdString();
    const text_id_uses_t uses = scan_source_tree(source_root + "/src");
    if (!present(file_path(".txt"))) return;

    localization_t store;
    QStringList reports;
    store.set_folder(language_folder);
    store.set_report([&](const QString& message) { reports << message; });
    const lang_data_t& table = store.get(GetParam());

    QStringList missing;
    for (const auto& [id, where] : uses)
        if (!table.has_text(TextId(id))) missing << QString("%1 (%2)").arg(id).arg(where);
    EXPECT_TRUE(missing.isEmpty())
        << GetParam() << " lacks " << missing.size() << " text ids used in the code:\n  "
        << missing.join("\n  ").toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_FALSE(table.font_name.trimmed().isEmpty());
    EXPECT_TRUE(charset_is_known(table.charset)) << "charset " << table.charset;
}

TEST_P(ShippedLanguage, DecodesWithoutReplacementCharacters) {
    if (!present(file_path(".txt")) || !present(file_path(".obd.txt"))) return;
    localization_t store;
    store.set_folder(language_folder);
    store.set_report([](const QString&) {});
    // The charset comes from the main file and is used to decode both files.
    const int charset = store.get(GetParam()).charset;

    for (const char* suffix : {".txt", ".obd.txt"}) {
        QFile file(file_path(suffix));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // text_mode turns CR LF into LF first, so no line keeps a trailing CR, and i + 1 is the
        // 1-based line number.
        const QList<QByteArray> lines = localization_t::text_mode(file.readAll()).split('\n');
        QStringList bad;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (decode_code_page(lines[i], charset).contains(QChar::ReplacementCharacter))
                bad << QString::number(i + 1);
        EXPECT_TRUE(bad.isEmpty())
            << GetParam() << suffix << ": bytes outside code page " << code_page_of_charset(charset)
            << " on lines " << bad.join(", ").toStdString();
    }
}

// The reader drops the one character after the id (and the blanks around it) as the separator,
// so "10061 English" would read as "nglish"; trouble-code lines are shown from their seventh
// character on, so there the separator follows the five digits at once.
TEST_P(ShippedLanguage, SeparatesEveryIdFromItsTextByAPunctuationMark) {
    for (const char* suffix : {".txt", ".obd.txt"}) {
        if (!present(file_path(suffix))) continue;
        const bool obd = QByteArray(suffix) == ".obd.txt";
        QFile file(file_path(suffix));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QList<QByteArray> lines = localization_t::text_mode(file.readAll()).split('\n');
        QStringList bad;
        // The main file's first two lines are the header and are skipped. In main files blanks may
        // stand between id and separator; OBD ids must be exactly five digits with the separator
        // right after them. A line that holds only an id passes.
        for (qsizetype i = obd ? 0 : 2; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            if (line.isEmpty() || line[0] == '#') continue;
            qsizetype k = 0;
            while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
            const qsizetype digits = k;
            if (!obd)
                while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            const bool ok =
                digits > 0 && (!obd || digits == 5) &&
                (k == line.size() || std::ispunct(static_cast<unsigned char>(line[k])) != 0);
            if (!ok) bad << QString::number(i + 1);
        }
        EXPECT_TRUE(bad.isEmpty())
            << GetParam() << suffix << ": entries without an id and separator on lines "
            << bad.join(", ").toStdString();
    }
}

// The description window lists a language's own trouble-code file, so a code English describes
// and a language leaves out is missing there, and a line numbered under one id but naming
// another code shows the installer the wrong code.
TEST_P(ShippedLanguage, DescribesEveryTroubleCodeEnglishDescribes) {
    // Parses without a header; for a missing file, present records the failure and an empty map is
    // returned.
    const auto entries_of = [this](const QString& path) {
        lang_data_t table;
        QFile file(path);
        if (present(path) && file.open(QIODevice::ReadOnly))
            localization_t::parse(file.readAll(), table, false);
        return table.texts;
    };
    // The trouble code is the text up to its first space.
    const auto code_of = [](const QByteArray& text) { return text.left(text.indexOf(' ')); };
    const auto english = entries_of(language_folder + "/angielski.obd.txt");
    const auto own = entries_of(file_path(".obd.txt"));
    // Keeps a missing or empty English file from passing every comparison with nothing to check.
    ASSERT_FALSE(english.empty());

    QStringList missing, wrong_code;
    for (const auto& [id, text] : english) {
        const auto found = own.find(id);
        if (found == own.end())
            missing << QString::number(id);
        else if (code_of(found->second) != code_of(text))
            wrong_code << QString("%1 (%2 instead of %3)")
                              .arg(id)
                              .arg(QString::fromLatin1(code_of(found->second)),
                                   QString::fromLatin1(code_of(text)));
    }
    EXPECT_TRUE(missing.isEmpty())
        << GetParam() << ".obd.txt lacks " << missing.size() << " of " << english.size()
        << " trouble codes English describes: " << missing.join(" ").toStdString();
    EXPECT_TRUE(wrong_code.isEmpty())
        << GetParam()
        << ".obd.txt names another code than English: " << wrong_code.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, ShippedLanguage,
                         ::testing::Values("angielski", "polski", "niemiecki", "rosyjski",
                                           "_corvane.rumunski", "tajski"),
                         [](const auto& info) {
                             // Test names may only hold letters, digits and underscores, so the
                             // other characters are dropped: "_corvane.rumunski" becomes
                             // "corvanerumunski".
                             std::string name = info.param;
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

}  // namespace
