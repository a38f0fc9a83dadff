/*
 * Tests the single-item write procedures: each kind of image item or car-record word goes out as a
 * fixed sequence of requests with pauses between them. check() runs a case's prepare, records the
 * write through script_of and compares the request-and-pause script, then compares the frames the
 * simulated controller logged after that point with the expected payloads after framing. Counting
 * from the size before the write makes frames from earlier writes in the same test irrelevant.
 */
#include <gtest/gtest.h>

#include <functional>

#include "link/frames.h"
#include "link/items.h"
#include "link_fixture.h"

using test_support::bytes_t;

namespace {

struct write_case_t {
    const char* name;
    std::function<void()> prepare;  // puts the values into the image or the car record
    std::function<void()> write;
    // Each framed request adds two bytes: the low byte of the sum of the four, then 0x3B; for 'K'
    // 5 0 0 that is 0x4B + 0x05 = 0x50.
    std::vector<bytes_t> frames;  // [code, p1, p2, p3] of each request
    const char* script;           // requests and pauses in order (see script_of)
};

}  // namespace

class WriteProcedures : public LinkTest {
  protected:
    void check(const write_case_t& c) {
        SCOPED_TRACE(c.name);
        const std::size_t before = controller->frames().size();
        c.prepare();
        EXPECT_EQ(script_of(c.write, c.frames.size()), c.script);
        const auto logged = controller->frames();
        ASSERT_EQ(logged.size(), before + c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(logged[before + i].bytes, framed(c.frames[i])) << "request " << i;
        }
    }
};

TEST_F(WriteProcedures, WriteAParameterWordInThreeSteps) {
    // A parameter word goes out in three requests: 'K' with the index, then 'E' and 'D' each
    // carrying the high and low byte.
    check({"word 5",
           [] { parameter_image().param_words[5] = 0x1234; },
           [] { write_param(5); },
           {{'K', 5, 0, 0}, {'E', 5, 0x12, 0x34}, {'D', 5, 0x12, 0x34}},
           "~10 K ~30 E ~20 D"});
    const auto logged = controller->frames();
    EXPECT_EQ(logged[0].bytes, (bytes_t{0x4B, 0x05, 0x00, 0x00, 0x50, 0x3B}));
    EXPECT_EQ(logged[1].bytes, (bytes_t{0x45, 0x05, 0x12, 0x34, 0x90, 0x3B}));
    EXPECT_EQ(logged[2].bytes, (bytes_t{0x44, 0x05, 0x12, 0x34, 0x8F, 0x3B}));
}

TEST_F(WriteProcedures, SendOnlyTheLowSixteenBitsOfAWord) {
    // The word holds -2, and only its low 16 bits, 0xFFFE, are sent.
    check({"negative word 3",
           [] { parameter_image().param_words[3] = -2; },
           [] { write_param(3); },
           {{'K', 3, 0, 0}, {'E', 3, 0xFF, 0xFE}, {'D', 3, 0xFF, 0xFE}},
           "~10 K ~30 E ~20 D"});
}

TEST_F(WriteProcedures, WriteEachItemKindWithItsStoreSteps) {
    const write_case_t cases[] = {
        {"extra word 2",
         [] { parameter_image().extra_words[2] = 0xABCD; },
         [] { write_extra_word(2); },
         {{'Q', 2, 0xAB, 0xCD}, {'4', 29, 0, 0}, {'7', 29, 0xAB, 0xCD}},
         "Q =10 4 =30 7 =10"},
        {"2D entry 4",
         [] { parameter_image().map2d[4] = 130; },
         [] { write_map2d_entry(4); },
         {{'!', 4, 4, 130}, {'4', 4, 0, 0}, {'7', 4, 0, 130}},
         "! ~10 4 ~30 7 ~10"},
        {"3D cell row 5 column 3",
         [] {
             // The store requests of a 3D cell carry a pair of rows (here 4 and 5, and 0 and 1 for
             // row 0), so the test fills both. write_map3d_cell takes the column first, and
             // map3d_cell takes the row first.
             parameter_image().map3d_cell(4, 3) = 0x61;
             parameter_image().map3d_cell(5, 3) = 0x62;
         },
         [] { write_map3d_cell(3, 5); },
         {{'F', 5, 3, 0x62}, {'>', 38, 0, 0}, {'_', 38, 0x61, 0x62}},
         "F ~10 > ~20 _ ~20"},
        {"3D cell row 0 column 0",
         [] {
             parameter_image().map3d_cell(0, 0) = 80;
             parameter_image().map3d_cell(1, 0) = 81;
         },
         [] { write_map3d_cell(0, 0); },
         {{'F', 0, 0, 80}, {'>', 18, 0, 0}, {'_', 18, 80, 81}},
         "F ~10 > ~20 _ ~20"},
        {"axis point 7",
         [] { parameter_image().axis_points[7] = 0x01CC; },
         [] { write_axis_point(7); },
         {{']', 7, 0x01, 0xCC}, {'>', 7, 0, 0}, {'_', 7, 0x01, 0xCC}},
         "] ~10 > ~20 _ ~30"},
        {"gas value 5",
         [] { parameter_image().map_gas_values[5] = 120; },
         [] { write_map_gas_value(5); },
         {{'^', 5, 5, 120}, {'4', 26, 0, 0}, {'7', 26, 0, 120}},
         "^ ~10 4 ~30 7 ~10"},
        {"gas point 4",
         [] { parameter_image().map_gas_points[4] = 55; },
         [] { write_map_gas_point(4); },
         {{'%', 4, 4, 55}, {'4', 20, 0, 0}, {'7', 20, 0, 55}},
         "% ~10 4 ~30 7 ~10"},
    };
    for (const auto& c : cases) check(c);
}

TEST_F(WriteProcedures, WriteCarWordsLowByteFirstUpToWordSixty) {
    // Up to word 60 the low byte goes first: 0x4241 is sent as 0x41 then 0x42.
    check({"car word 3",
           [] { car_data().set_word(3, 0x4241); },
           [] { write_car_word(3); },
           {{'M', 3, 0, 0}, {'U', 3, 0x41, 0x42}},
           "M ~30 U ~30"});
}

TEST_F(WriteProcedures, WriteCarWordsHighByteFirstFromWordSixtyOne) {
    check({"car word 62",
           [] {
               // Word 62 is bytes 124 and 125 of the record, and from word 61 on they go out with
               // byte 125 first.
               car_data().bytes[124] = 0x0A;
               car_data().bytes[125] = 0x14;
           },
           [] { write_car_word(62); },
           {{'M', 62, 0, 0}, {'U', 62, 0x14, 0x0A}},
           "M ~30 U ~30"});
}

TEST_F(WriteProcedures, WriteTheWholeCarRecordWordByWord) {
    for (int i = 0; i < CarData::word_count; ++i) car_data().set_word(i, 0x0100 + i);
    write_car_data();
    // Each car word takes two frames, 'M' then 'U', with the word index in the 'U' frame.
    const auto frames = sent_frames(2 * CarData::word_count);
    ASSERT_EQ(frames.size(), 2u * CarData::word_count);
    for (int i = 0; i < CarData::word_count; ++i) {
        EXPECT_EQ(frames[2 * i][0], 'M');
        EXPECT_EQ(frames[2 * i + 1][0], 'U');
        EXPECT_EQ(frames[2 * i + 1][1], i);
    }
}

TEST_F(WriteProcedures, SendNothingForAnIndexOutsideTheImage) {
    // Each index is one past the end or below zero: 64 parameter words, 16 extra words, 12 2D
    // entries, 7 columns by 12 rows of 3D cells, 17 axis points, 6 gas values, 5 gas points.
    write_param(64);
    write_param(-1);
    write_extra_word(16);
    write_map2d_entry(12);
    write_map3d_cell(7, 0);
    write_map3d_cell(0, 12);
    write_axis_point(17);
    write_map_gas_value(6);
    write_map_gas_point(5);
    write_car_word(64);
    // The erase-errors 'X' request marks the end; if it is the only frame logged, none of the
    // writes above sent anything.
    send_erase_errors();
    const auto frames = sent_frames(2, 200);  // waits for a second frame that must not come
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 'X');
}

// With no line there, a write has nobody to pace its requests for: the window's first show
// clamps values and writes them before any controller is connected.
TEST_F(WriteProcedures, WithThePortClosedNothingIsSentAndNoPauseTaken) {
    // With the port closed, every write, including a held and then released one, must skip its
    // pauses, count no send failure and leave the image unchanged.
    com_port().close();
    int pauses = 0;
    set_pause_listener([&pauses](unsigned, bool) { ++pauses; });
    const unsigned failures = send_failures();
    parameter_image().param_words[5] = 0x1234;
    write_param(5);
    write_map_gas_point(2);
    hold_item_writes();
    write_axis_point(3);
    stop_holding_item_writes();
    send_held_item_write();
    set_pause_listener(nullptr);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(send_failures(), failures);
    EXPECT_EQ(parameter_image().param_words[5], 0x1234);
    EXPECT_TRUE(controller->frames().empty());
}
