/*
 * Runs the scanner on inline sources to check which forms it finds, which lookalikes it ignores
 * and which location an id keeps. It also checks that text_id_range covers exactly its inclusive
 * block.
 */
#include "text_id_scan.h"

#include <gtest/gtest.h>

#include "localization/text_id.h"

namespace {

// The ids come out in the map's ascending key order, so the expected vectors below are sorted.
std::vector<std::uint32_t> ids_of(const text_id_uses_t& uses) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, where] : uses) ids.push_back(id);
    return ids;
}

TEST(TextIdScan, FindsLiteralsBlocksAndWrappedNumbers) {
    const QString source = R"(
        label->setText(lang.decoded(10061_tid));
        const Entry table[] = {{"MenuOBD", 20014_tid}, {"MenuPrint", 19'206_tid}};
        auto name = text_id_range(20195_tid, 20197_tid).at(cylinder);
        auto dtc = lang.text(TextId(12056));
    )";
    text_id_uses_t uses;
    scan_text_ids(source, "a.cpp", uses);
    EXPECT_EQ(ids_of(uses),
              (std::vector<std::uint32_t>{10061, 12056, 19206, 20014, 20195, 20196, 20197}));
    EXPECT_EQ(uses.at(10061), "a.cpp:2");
    // 20196 appears only inside the range, so it takes the line of the range expression.
    EXPECT_EQ(uses.at(20196), "a.cpp:4");
}

TEST(TextIdScan, IgnoresCommentsStringsAndLookalikes) {
    // The "code" delimiter keeps the inner )" of the nested raw string from ending this literal.
    const QString source = R"code(
        // lang.text(10061_tid)
        /* 10062_tid
           10063_tid */
        const char* a = "10064_tid";
        const char* b = R"x(10065_tid)x";
        char c = '"';
        int x10066_tid = 0;
        lookup(10067);
        auto kept = 10068_tid;
    )code";
    text_id_uses_t uses;
    scan_text_ids(source, "b.cpp", uses);
    EXPECT_EQ(ids_of(uses), (std::vector<std::uint32_t>{10068}));
    EXPECT_EQ(uses.at(10068), "b.cpp:10");
}

TEST(TextIdScan, KeepsTheFirstPlaceAnIdIsNamed) {
    text_id_uses_t uses;
    scan_text_ids("f(10061_tid);", "first.cpp", uses);
    scan_text_ids("g(10061_tid);", "second.cpp", uses);
    EXPECT_EQ(uses.at(10061), "first.cpp:1");
}

TEST(TextIdRange, GivesTheIdsOfItsBlockAndNothingBeyond) {
    // The range is inclusive: 20195 to 20202 is 8 ids, so index 8 is one past the end.
    constexpr TextIdRange cylinders = text_id_range(20195_tid, 20202_tid);
    static_assert(cylinders.size() == 8);
    EXPECT_EQ(cylinders.at(0), 20195_tid);
    EXPECT_EQ(cylinders.at(7), 20202_tid);
    EXPECT_THROW(cylinders.at(8), std::out_of_range);
}

}  // namespace
