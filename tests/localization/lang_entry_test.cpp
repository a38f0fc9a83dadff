/*
 * Tests parse_entry one line at a time from a table of cases. A line is stored when it starts,
 * after blanks and tabs, with a decimal id that fits 32 bits. The one character after the id and
 * any blanks is dropped as the separator, whatever it is, and the rest is kept with its trailing
 * blanks. Only lowercase \n and \t are escapes.
 */
#include <gtest/gtest.h>

#include "localization/localization.h"

namespace {

struct entry_case {
    const char* what;
    QByteArray line;
    bool stored;
    std::uint32_t id;
    QByteArray text;
};

// In "10061 = English" the blank before '=' is skipped, '=' is dropped, and the blank after it
// stays in the text.
const entry_case entry_cases[] = {
    {"separator right after the id", "10061=English", true, 10061, "English"},
    {"blank on each side of the separator", "10061 = English", true, 10061, " English"},
    {"a letter right after a blank is the separator", "10061 English", true, 10061, "nglish"},
    {"a digit as the separator", "10061 7English", true, 10061, "English"},
    {"blanks and tabs around the id", " \t 10061\t:x", true, 10061, "x"},
    {"only an id", "10061", true, 10061, ""},
    {"an id and a separator", "10061=", true, 10061, ""},
    {"trailing blanks", "10061=x  ", true, 10061, "x  "},
    {"line feed and tab escapes", "10061=a\\nb\\tc\\n", true, 10061, "a\nb\tc\n"},
    {"capital escape letters", "10061=a\\Nb\\T", true, 10061, "a\\Nb\\T"},
    {"a doubled backslash", "10061=a\\\\n", true, 10061, "a\\\n"},
    {"a lone carriage return", "10061=a\rb", true, 10061, "a\rb"},
    {"the largest 32-bit id", "4294967295=x", true, 4294967295u, "x"},
    {"a word", "English", false, 0, ""},
    {"an indented comment", " # note", false, 0, ""},
    {"blanks only", "   ", false, 0, ""},
    {"an id beyond 32 bits", "4294967296=x", false, 0, ""},
    {"a sign before the id", "-10061 x", false, 0, ""},
};

TEST(LangEntry, StoresTextsAsTheTableOfCasesSays) {
    for (const entry_case& c : entry_cases) {
        SCOPED_TRACE(c.what);
        lang_data_t table;
        EXPECT_EQ(localization_t::parse_entry(c.line, table), c.stored);
        if (c.stored) {
            ASSERT_EQ(table.texts.size(), 1u);
            EXPECT_EQ(table.texts.begin()->first, c.id);
            EXPECT_EQ(table.texts.begin()->second, c.text);
        } else {
            EXPECT_TRUE(table.texts.empty());
        }
    }
}

// Entries go into a map by id, so a second line with the same id replaces the first text.
TEST(LangEntry, LaterEntryReplacesEarlierOne) {
    lang_data_t table;
    localization_t::parse_entry("10061=first", table);
    localization_t::parse_entry("10061=second", table);
    EXPECT_EQ(table.text(10061_tid), "second");
}

}  // namespace
