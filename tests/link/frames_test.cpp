/*
 * Tests the frame helpers: byte sums, request framing and reply checks. A request is its code,
 * three parameters, the sum of those four bytes and a ';'. A reply is accepted only at the
 * expected length, code and terminator, with a sum that leaves out the code.
 */
#include "link/frames.h"

#include <gtest/gtest.h>

#include <vector>

using bytes = std::vector<std::uint8_t>;

namespace {

bool valid(const bytes& received, std::size_t n, std::uint8_t code) {
    return reply_is_valid(received.data(), received.size(), n, code);
}

bytes as_bytes(const request_frame_t& frame) {
    return bytes(frame.begin(), frame.end());
}

}  // namespace

TEST(ByteSum, AddsARangeToAStartValueModulo256) {
    const bytes data{0x05, 0x12, 0x34};
    EXPECT_EQ(byte_sum(data.data(), data.data() + data.size()), 0x4B);
    // 0x05 + 0x12 + 0x34 = 0x4B, and starting at 0xF0 gives 0x13B, kept as 0x3B.
    EXPECT_EQ(byte_sum(data.data(), data.data() + data.size(), 0xF0), 0x3B);
    EXPECT_EQ(byte_sum(data.data(), data.data()), 0);
    const bytes full(300, 0xFF);
    // 300 bytes of 0xFF sum to 76500, which wraps to 0xD4.
    EXPECT_EQ(byte_sum(full.data(), full.data() + full.size()),
              static_cast<std::uint8_t>(300 * 0xFF));
}

// For example 'K' (0x4B) plus 5 gives the sum 0x50, and four 0xFF bytes give 0x3FC, kept as 0xFC.
TEST(RequestFrame, SumsTheCodeAndParametersAndEndsWithASemicolon) {
    const struct {
        request_frame_t frame;
        bytes expected;
    } cases[] = {
        {make_request('K', 5), {0x4B, 0x05, 0x00, 0x00, 0x50, 0x3B}},
        {make_request('E', 5, 0x12, 0x34), {0x45, 0x05, 0x12, 0x34, 0x90, 0x3B}},
        {make_request('D', 5, 0x12, 0x34), {0x44, 0x05, 0x12, 0x34, 0x8F, 0x3B}},
        {make_request('V'), {'V', 0, 0, 0, 'V', ';'}},
        {make_request('U', 62, 0x14, 0x0A), {'U', 62, 0x14, 0x0A, 0xB1, ';'}},
        {make_request(0xFF, 0xFF, 0xFF, 0xFF), {0xFF, 0xFF, 0xFF, 0xFF, 0xFC, ';'}},
    };
    for (const auto& c : cases) EXPECT_EQ(as_bytes(c.frame), c.expected);
}

TEST(ReplyCheck, AcceptsAGoodItemReply) {
    // Here the sum 0x4B is 0x05 + 0x12 + 0x34, without the code 'd'.
    EXPECT_TRUE(valid({'d', 0x05, 0x12, 0x34, 0x4B, ';'}, 6, 'd'));
}

TEST(ReplyCheck, AcceptsAGoodIdentificationReply) {
    EXPECT_TRUE(valid({'I', 0x83, 0x12, 0x95, ';'}, 5, 'I'));
}

TEST(ReplyCheck, RejectsAWrongSum) {
    EXPECT_FALSE(valid({'d', 0x05, 0x12, 0x34, 0x46, ';'}, 6, 'd'));
}

TEST(ReplyCheck, RejectsWrongTerminator) {
    EXPECT_FALSE(valid({'d', 0x05, 0x12, 0x34, 0x4B, ':'}, 6, 'd'));
}

TEST(ReplyCheck, RejectsWrongCode) {
    EXPECT_FALSE(valid({'e', 0x05, 0x12, 0x34, 0x4B, ';'}, 6, 'd'));
}

TEST(ReplyCheck, RejectsAShortReply) {
    // Five bytes for a six-byte reply fail even though they match its start.
    EXPECT_FALSE(valid({'d', 0x05, 0x12, 0x34, 0x4B}, 6, 'd'));
}

TEST(ReplyCheck, IgnoresBytesBeyondTheReply) {
    EXPECT_TRUE(valid({'d', 0x05, 0x12, 0x34, 0x4B, ';', 'x', 'y'}, 6, 'd'));
}

TEST(ReplyCheck, RejectsALengthTooShortForAFrame) {
    // A length of two leaves no room for a code, sum and terminator, and a length of 0 is refused
    // as well.
    EXPECT_FALSE(valid({';', ';'}, 2, ';'));
    EXPECT_FALSE(valid({}, 0, 'd'));
}

TEST(ReplyCheck, LeavesTheCodeOutOfTheSum) {
    // The request sum includes the code; the reply sum does not.
    EXPECT_FALSE(
        valid({'d', 0x05, 0x12, 0x34, static_cast<std::uint8_t>(0x4B + 'd'), ';'}, 6, 'd'));
}
