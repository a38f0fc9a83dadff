/*
 * Each field index keeps the text last given to loaded as its baseline, and changed is true when
 * the shown text differs from it or when there is no baseline.
 */
#include "settings_tabs/edited_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(EditedFields, AFieldShowingWhatWasLoadedIsUnchanged) {
    edited_fields_t fields;
    fields.loaded(0, "1.20");
    fields.loaded(1, "1");
    EXPECT_FALSE(fields.changed(0, "1.20"));
    EXPECT_FALSE(fields.changed(1, "1"));
    EXPECT_TRUE(fields.changed(0, "1.25"));
}

TEST(EditedFields, ANewLoadReplacesTheBaseline) {
    edited_fields_t fields;
    fields.loaded(0, "35.0");
    fields.loaded(0, "40.0");
    EXPECT_TRUE(fields.changed(0, "35.0"));
    EXPECT_FALSE(fields.changed(0, "40.0"));
}

TEST(EditedFields, AFieldNeverLoadedCountsAsChanged) {
    edited_fields_t fields;
    // An empty text still counts as changed here, because nothing was loaded to compare it with.
    EXPECT_TRUE(fields.changed(3, ""));
    fields.loaded(3, "");
    fields.clear();
    EXPECT_TRUE(fields.changed(3, ""));
}

}  // namespace
