#include <gtest/gtest.h>

#include "localization/localization.h"

namespace {

using parse_result_t = localization_t::parse_result_t;

// Parses as the main language file, with the charset and font header.
parse_result_t parse_main(const QByteArray& bytes, lang_data_t& table) {
    return localization_t::parse(bytes, table, true);
}

TEST(LangFile, HeaderOnlyGivesCharsetAndFontWithoutTexts) {
    lang_data_t table;
    parse_result_t r = parse_main("238\nTahoma\n", table);
    EXPECT_EQ(table.charset, 238);
    EXPECT_EQ(table.font_name, "Tahoma");
    EXPECT_TRUE(table.texts.empty());
    EXPECT_FALSE(r.charset_missing);
    EXPECT_TRUE(r.lines_without_id.empty());
}

TEST(LangFile, CharsetIsTheNumberAtTheStartOfLineOne) {
    lang_data_t table;
    parse_main("  204 Cyrillic\n  Arial Narrow \n", table);
    EXPECT_EQ(table.charset, 204);
    EXPECT_EQ(table.font_name, "  Arial Narrow ");  // the face line is taken as it stands
}

TEST(LangFile, HeaderLinesAreNeverEntriesOrComments) {
    lang_data_t table;
    parse_main("10061=x\n# y\n10062=z\n", table);
    EXPECT_EQ(table.charset, 10061);
    EXPECT_EQ(table.font_name, "# y");
    EXPECT_EQ(table.texts.size(), 1u);
}

TEST(LangFile, CrLfReadsLikeLf) {
    lang_data_t lf, crlf;
    parse_main("238\nTahoma\n10061=a\n10062=b\\nc\n", lf);
    parse_main("238\r\nTahoma\r\n10061=a\r\n10062=b\\nc\r\n", crlf);
    EXPECT_EQ(crlf.font_name, lf.font_name);
    EXPECT_EQ(crlf.texts, lf.texts);
    for (const auto& [id, text] : crlf.texts) EXPECT_FALSE(text.endsWith('\r')) << id;
}

TEST(LangFile, ByteOneAEndsTheFile) {
    lang_data_t table;
    parse_main(QByteArray("238\nTahoma\n10061=a\n10062=b\x1a"
                          "c\n10063=d\n"),
               table);
    // Text before the 0x1A byte is kept as "b", and nothing after it is read.
    EXPECT_EQ(table.text(10062_tid), "b");
    EXPECT_FALSE(table.has_text(10063_tid));
}

TEST(LangFile, LastLineWithoutLineFeedIsStored) {
    lang_data_t table;
    parse_main("238\nTahoma\n10061=last", table);
    EXPECT_EQ(table.text(10061_tid), "last");
}

TEST(LangFile, SkipsEmptyAndCommentLines) {
    lang_data_t table;
    parse_result_t r = parse_main("238\nTahoma\n\n# 10061 hidden\n10062=shown\n", table);
    EXPECT_FALSE(table.has_text(10061_tid));
    EXPECT_EQ(table.text(10062_tid), "shown");
    EXPECT_TRUE(r.lines_without_id.empty());
}

TEST(LangFile, LaterDuplicateWins) {
    lang_data_t table;
    parse_main("238\nTahoma\n10061=first\n10061=second\n", table);
    EXPECT_EQ(table.text(10061_tid), "second");
}

TEST(LangFile, BrokenLinesAreSkippedCountedAndTheRestLoads) {
    lang_data_t table;
    parse_result_t r = parse_main(
        "238\nTahoma\n10061=a\nEnglish\n # indented comment\n   \n10062=b\n1006x3\n99999999999=c\n",
        table);
    EXPECT_EQ(r.lines_without_id, (std::vector<int>{4, 5, 9}));  // a blank-only line loses nothing
    EXPECT_EQ(table.text(10061_tid), "a");
    EXPECT_EQ(table.text(10062_tid), "b");
    EXPECT_EQ(table.texts.at(1006), "3");  // the letter is the separator
}

TEST(LangFile, MissingCharsetNumberKeepsTheDefaultAndIsReported) {
    struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"a word on line 1", "Polish\nTahoma\n"}, {"an empty file", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lang_data_t table;
        EXPECT_TRUE(parse_main(c.bytes, table).charset_missing);
        EXPECT_EQ(table.charset, default_charset);
    }
}

TEST(LangFile, WithoutHeaderEveryLineIsAnEntry) {
    lang_data_t table;
    parse_result_t r = localization_t::parse("60100=first\n60101=second\n", table, false);
    EXPECT_EQ(table.text(TextId(60100)), "first");
    EXPECT_EQ(table.text(TextId(60101)), "second");
    EXPECT_EQ(table.charset, default_charset);
    EXPECT_FALSE(r.charset_missing);
}

}  // namespace
