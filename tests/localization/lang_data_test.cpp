/*
 * Tests lookups in lang_data_t: an unknown id gives empty text without being added to texts, an
 * empty text read from a file still counts as present, and both texts and the font name are
 * decoded with the code page of the table's charset.
 */
#include "localization/lang_data.h"

#include <gtest/gtest.h>

namespace {

TEST(LangData, UnknownIdGivesEmptyTextWithoutEnteringTheTable) {
    lang_data_t table;
    EXPECT_TRUE(table.text(10061_tid).isEmpty());
    EXPECT_FALSE(table.has_text(10061_tid));
    EXPECT_TRUE(table.texts.empty());
}

TEST(LangData, AnEmptyTextFromTheFilesCountsAsHeld) {
    lang_data_t table;
    table.texts[10061] = "";
    EXPECT_TRUE(table.has_text(10061_tid));
}

TEST(LangData, DecodesTextsInTheCodePageOfItsCharset) {
    lang_data_t table;
    table.charset = 238;  // code page 1250
    table.texts[10061] = "\xa3\xf3\x64\x9f";
    table.font_name = "Tahoma";
    EXPECT_EQ(table.decoded(10061_tid), QString::fromUtf8("Łódź"));
    EXPECT_EQ(table.decoded_font_name(), "Tahoma");
}

}  // namespace
