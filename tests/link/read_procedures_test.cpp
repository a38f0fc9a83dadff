/*
 * Tests the read procedures, each of which sends one request, checks the reply and stores the
 * value in the parameter image, car data or live record. A table pairs each read with the exact
 * request it must send, a queued reply, and an accessor for where the value lands. The other tests
 * cover damaged replies, a reply that names another word, word 0 marking the image valid,
 * out-of-range indices and a late reply.
 */
#include <gtest/gtest.h>

#include <functional>

#include "link/frames.h"
#include "link/items.h"
#include "link_fixture.h"

using test_support::bytes_t;
using test_support::reply_frame;

namespace {

// One table row: a read call, the four request bytes it must send, the reply to queue, and where
// to find the stored value.
struct read_case_t {
    const char* name;
    std::function<bool()> read;
    bytes_t request;  // [code, p1, p2, p3]
    bytes_t reply;
    std::function<int()> stored;
    int expected;
};

}  // namespace

class ReadProcedures : public LinkTest {
  protected:
    // Bound once to the fixture's image, so the lambdas that capture this see the same object the
    // reads fill in.
    ParameterImage& image = parameter_image();
};

// Item replies carry the value high byte first in their second and third data bytes. For 2D, 3D
// and gas items only the last byte is kept. 3D cell n is requested as row n / 7 and column n % 7:
// 38 is 5, 3 and 83 is 11, 6.
TEST_F(ReadProcedures, StoreEachItemKindFromItsReply) {
    const read_case_t cases[] = {
        {"param word 5",
         [] { return read_param(5); },
         {'d', 5, 0, 0},
         reply_frame('d', {5, 0x12, 0x34}),
         [this] { return image.param_words[5]; },
         0x1234},
        {"extra word 15",
         [] { return read_extra_word(15); },
         {'q', 15, 0, 0},
         reply_frame('d', {15, 0xFE, 0xDC}),
         [this] { return int{image.extra_words[15]}; },
         0xFEDC},
        {"2D entry 11",
         [] { return read_map2d_entry(11); },
         {'2', 11, 11, 0},
         reply_frame('d', {11, 0x77, 140}),
         [this] { return int{image.map2d[11]}; },
         140},
        {"3D cell 38",
         [] { return read_map3d_cell(38); },
         {'L', 5, 3, 0},
         reply_frame('d', {0, 0, 90}),
         [this] { return int{image.map3d_cell(5, 3)}; },
         90},
        {"3D cell 83",
         [] { return read_map3d_cell(83); },
         {'L', 11, 6, 0},
         reply_frame('d', {0, 0, 75}),
         [this] { return int{image.map3d[83]}; },
         75},
        {"axis point 16",
         [] { return read_axis_point(16); },
         {'}', 16, 0, 0},
         reply_frame('d', {16, 0x10, 0x33}),
         [this] { return image.axis_points[16]; },
         0x1033},
        {"gas value 5",
         [] { return read_map_gas_value(5); },
         {0x7C, 5, 5, 0},
         reply_frame('d', {5, 0, 95}),
         [this] { return int{image.map_gas_values[5]}; },
         95},
        {"gas point 4",
         [] { return read_map_gas_point(4); },
         {'.', 4, 4, 0},
         reply_frame('d', {4, 0, 60}),
         [this] { return int{image.map_gas_points[4]}; },
         60},
        {"car word 3, low byte first",
         [] { return read_car_word(3); },
         {'P', 3, 0, 0},
         reply_frame('e', {3, 0x41, 0x42}),
         [] { return int{car_data().word(3)}; },
         0x4241},
        {"car word 60, low byte first",
         [] { return read_car_word(60); },
         {'P', 60, 0, 0},
         reply_frame('e', {60, 0x34, 0x12}),
         [] { return int{car_data().word(60)}; },
         0x1234},
        {"car word 62, high byte first",
         [] { return read_car_word(62); },
         {'P', 62, 0, 0},
         reply_frame('e', {62, 0x14, 0x0A}),
         [] { return int{car_data().bytes[124]}; },
         0x0A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame count before the read, so that only this read's frame is compared.
        const std::size_t before = controller->frames().size();
        controller->answer_next(c.reply);
        ASSERT_TRUE(c.read());
        EXPECT_EQ(c.stored(), c.expected);
        // Waits until the request of this read has been logged.
        const auto logged = controller->wait_for_frames(before + 1);
        ASSERT_EQ(logged.size(), before + 1);
        const auto request = make_request(c.request[0], c.request[1], c.request[2], c.request[3]);
        EXPECT_EQ(logged.back().bytes, bytes_t(request.begin(), request.end()));
    }
    // Word 62 is stored byte by byte: the reply's 0x14 lands in byte 125 and 0x0A in byte 124.
    EXPECT_EQ(car_data().bytes[125], 0x14);
}

TEST_F(ReadProcedures, KeepTheItemWhenTheReplyIsBad) {
    image.param_words[5] = 77;
    // The sum byte here is 0x46, while 0x05 + 0x12 + 0x34 adds up to 0x4B, so the reply is
    // refused.
    controller->answer_next({'d', 0x05, 0x12, 0x34, 0x46, ';'});
    EXPECT_FALSE(read_param(5));
    EXPECT_EQ(image.param_words[5], 77);
    EXPECT_EQ(bad_reply_count(), 1);
}

// A car reply for word 8 to a request for word 7 is refused, and word 7 keeps its old value.
TEST_F(ReadProcedures, KeepTheCarWordWhenTheReplyNamesAnotherWord) {
    car_data().set_word(7, 0x1111);
    controller->answer_next(reply_frame('e', {8, 0x22, 0x22}));
    EXPECT_FALSE(read_car_word(7));
    EXPECT_EQ(car_data().word(7), 0x1111);
}

// Word 0 marks the image valid only when it reads 0xAAAA or 0x0000.
TEST_F(ReadProcedures, MarkTheImageValidByWordZero) {
    const struct {
        std::uint8_t high, low;
        bool valid;
    } cases[] = {{0xAA, 0xAA, true}, {0x00, 0x00, true}, {0xAA, 0xAB, false}, {0x12, 0x34, false}};
    for (const auto& c : cases) {
        // The flag is first set to the opposite value, so each case shows the read actually
        // changing it.
        controller_link().image_valid = !c.valid;
        controller->answer_next(reply_frame('d', {0, c.high, c.low}));
        ASSERT_TRUE(read_param(0));
        EXPECT_EQ(is_image_valid(), c.valid) << std::hex << (c.high << 8 | c.low);
    }
}

TEST_F(ReadProcedures, ClearTheImageValidFlagWhenWordZeroCannotBeRead) {
    controller_link().image_valid = true;
    // A lone byte cannot form a reply, so the read fails and the flag must be cleared rather than
    // left as it was.
    controller->answer_next({'x'});
    EXPECT_FALSE(read_param(0));
    EXPECT_FALSE(is_image_valid());
}

TEST_F(ReadProcedures, StoreTheLiveRecordWordByWord) {
    bytes_t data;
    for (int k = 0; k < LiveData::word_count; ++k) {
        // Each word is sent high byte first; word 9 gets 0x80 as its high byte, giving 0x8009.
        data.push_back(static_cast<std::uint8_t>(k == 9 ? 0x80 : 0));
        data.push_back(static_cast<std::uint8_t>(k));
    }
    controller->answer_next(reply_frame('V', data));
    ASSERT_TRUE(read_live_data());
    EXPECT_EQ(live_data().words[18], 18u);
    EXPECT_EQ(live_data().words[31], 31u);
    EXPECT_EQ(live_data().words[9], 0x8009u);
    EXPECT_EQ(sent_frames(1).at(0), (bytes_t{'V', 0, 0, 0, 'V', ';'}));
}

TEST_F(ReadProcedures, KeepTheLiveRecordWhenTheReplyIsBad) {
    live_data().words[18] = 1234;
    bytes_t reply = reply_frame('V', bytes_t(64, 1));
    // Byte 65 follows the code byte and the 64 data bytes, so flipping one of its bits breaks only
    // the sum.
    reply[65] ^= 1;
    controller->answer_next(reply);
    EXPECT_FALSE(read_live_data());
    EXPECT_EQ(live_data().words[18], 1234u);
}

// Each index is one past either end of its table. A failed read must send nothing, so the erase
// request that follows has to be the only frame.
TEST_F(ReadProcedures, FailWithoutTrafficForAnIndexOutsideTheImage) {
    EXPECT_FALSE(read_param(64));
    EXPECT_FALSE(read_extra_word(16));
    EXPECT_FALSE(read_map2d_entry(12));
    EXPECT_FALSE(read_map3d_cell(84));
    EXPECT_FALSE(read_axis_point(-1));
    EXPECT_FALSE(read_map_gas_value(6));
    EXPECT_FALSE(read_map_gas_point(5));
    EXPECT_FALSE(read_car_word(64));
    send_erase_errors();
    const auto frames = sent_frames(2, 200);  // waits for a second frame that must not come
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 'X');
}

TEST_F(ReadProcedures, DropALateReplyInsteadOfTakingItForTheNextItem) {
    // The answer to word 5 arrives only after its read gave up...
    image.param_words[6] = 66;
    // An empty answer lets the read of word 5 time out.
    controller->answer_next(bytes_t{});
    EXPECT_FALSE(read_param(5));
    // The reply for word 5 is put on the line after its read has given up.
    controller->line().send(reply_frame('d', {5, 0x55, 0x55}));
    // Gives the late reply time to arrive before the next read starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // ...and must not be stored as word 6.
    controller->answer_next(reply_frame('d', {6, 0x00, 0x06}));
    ASSERT_TRUE(read_param(6));
    // Word 6 must get 6 from its own reply, not 0x5555 from the late one.
    EXPECT_EQ(image.param_words[6], 6);
}
