#include <gtest/gtest.h>

#include "controller_sim/sim_core.h"

namespace sim {
namespace {

const bytes_t item = {'d', 0x05, 0x12, 0x34, 0x4B, ';'};

bytes_t joined(const std::vector<reply_chunk_t>& chunks) {
    bytes_t out;
    for (const auto& c : chunks) out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    return out;
}

TEST(ReplyFaults, BendTheReplyAsNamed) {
    struct case_t {
        fault_kind_t kind;
        bytes_t wire;
    };
    const case_t cases[] = {
        {fault_kind_t::none, item},
        {fault_kind_t::no_reply, {}},
        {fault_kind_t::bad_sum, {'d', 0x05, 0x12, 0x34, 0x4C, ';'}},
        {fault_kind_t::wrong_code, {'D', 0x05, 0x12, 0x34, 0x4B, ';'}},
        {fault_kind_t::wrong_terminator, {'d', 0x05, 0x12, 0x34, 0x4B, ':'}},
        {fault_kind_t::delay, item},
        {fault_kind_t::split, item},
        {fault_kind_t::surplus, {'d', 0x05, 0x12, 0x34, 0x4B, ';', 0x5A, 0xA5, ';'}},
        {fault_kind_t::truncated, {'d', 0x05, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(joined(shape_reply(item, c.kind, 40)), c.wire);
    }
}

TEST(ReplyFaults, DelayWaitsBeforeTheWholeReply) {
    const auto chunks = shape_reply(item, fault_kind_t::delay, 40);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].delay_ms, 40);
}

TEST(ReplyFaults, SplitSendsPiecesWithPausesBetween) {
    const auto chunks = shape_reply(item, fault_kind_t::split, 25);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].delay_ms, 0);
    EXPECT_EQ(chunks[1].delay_ms, 25);
    EXPECT_EQ(chunks[2].delay_ms, 25);
}

// The busy machine on demand: about one reply in ten is held back, by at most the maximum, on top
// of the delay a fault asked for; without a maximum nothing is.
TEST(ReplyFaults, JitterHoldsBackAboutOneReplyInTenByAtMostItsMaximum) {
    reply_jitter_t jitter(300, 7);
    int held = 0;
    constexpr int replies = 5000;
    for (int i = 0; i < replies; ++i) {
        auto chunks = shape_reply(item, fault_kind_t::split, 25);
        jitter.apply(chunks);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_GE(chunks[0].delay_ms, 0);
        EXPECT_LE(chunks[0].delay_ms, 300);
        EXPECT_EQ(chunks[1].delay_ms, 25);
        if (chunks[0].delay_ms > 0) ++held;
    }
    EXPECT_GT(held, replies / 10 - replies / 40);
    EXPECT_LT(held, replies / 10 + replies / 40);

    reply_jitter_t off;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(off.next_extra_ms(), 0);
}

}  // namespace
}  // namespace sim
