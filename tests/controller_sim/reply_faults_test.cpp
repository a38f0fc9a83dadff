/*
 * Tests the reply shaping on its own, away from any device. shape_reply splits one reply frame
 * into timed chunks according to a fault kind, and reply_jitter_t adds extra delay to the first
 * chunk. garble_reply corrupts a frame and check_passes verifies it. random_reply_faults_t::draw
 * picks the faults for one reply, editing its bytes in place where a fault calls for it, and
 * put_on then adds noise, hold, repeats, unasked frames and trailer to the chunks. The random
 * tests use fixed seeds and check rates only within wide bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "controller_sim/sim_core.h"
#include "sim_pty.h"

namespace sim {
namespace {

// A 6-byte item reply: code 'd', item 5, two value bytes, the sum 0x05 + 0x12 + 0x34 = 0x4B, and
// ';'.
const bytes_t item = {'d', 0x05, 0x12, 0x34, 0x4B, ';'};

// Concatenates the chunks' bytes and drops their delays, giving what reaches the wire.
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
    // bad_sum adds one to the sum, wrong_code turns 'd' into 'e', truncated keeps the first 3 of
    // the 6 bytes, and surplus appends a 3-byte frame ending in ';'. delay and split change only
    // the timing, so their bytes equal item.
    const case_t cases[] = {
        {fault_kind_t::none, item},
        {fault_kind_t::no_reply, {}},
        {fault_kind_t::bad_sum, {'d', 0x05, 0x12, 0x34, 0x4C, ';'}},
        {fault_kind_t::wrong_code, {'e', 0x05, 0x12, 0x34, 0x4B, ';'}},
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
    // delay keeps the whole reply in one chunk that waits the given 40 ms before it is sent.
    const auto chunks = shape_reply(item, fault_kind_t::delay, 40);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].delay_ms, 40);
}

TEST(ReplyFaults, SplitSendsPiecesWithPausesBetween) {
    // split with 25 ms gives three chunks: the first goes at once and each later one follows after
    // 25 ms.
    const auto chunks = shape_reply(item, fault_kind_t::split, 25);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].delay_ms, 0);
    EXPECT_EQ(chunks[1].delay_ms, 25);
    EXPECT_EQ(chunks[2].delay_ms, 25);
}

// The busy machine on demand: about one reply in ten is held back, by at most the maximum, on top
// of the delay a fault asked for; without a maximum nothing is.
TEST(ReplyFaults, JitterHoldsBackAboutOneReplyInTenByAtMostItsMaximum) {
    // With a 300 ms maximum, the held count must fall in 500 ± 125 out of 5000, that is one reply
    // in ten with a margin of a quarter either way. Only chunk 0's delay grows; the split pause on
    // chunk 1 stays at 25.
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

    // A default reply_jitter_t has no maximum, so next_extra_ms returns 0 each time.
    reply_jitter_t off;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(off.next_extra_ms(), 0);
}

TEST(RandomReplyFaults, AGarbledReplyKeepsItsLengthAndTerminatorAndFailsItsCheck) {
    // Builds a 67-byte live record: 'V', 64 data bytes, their byte_sum and the terminator.
    bytes_t live{'V'};
    for (int i = 0; i < 64; ++i) live.push_back(std::uint8_t(i * 37));
    live.push_back(byte_sum(live.data() + 1, 64));
    live.push_back(terminator);
    struct case_t {
        const char* name;
        bytes_t reply;
        reply_side_t side;
    };
    // check_passes is told the side, since the item and OBD replies shown here compute their sums
    // differently.
    const case_t cases[] = {
        {"item", item, reply_side_t::controller},
        {"identification", {'I', 0x83, 0x12, 0x95, ';'}, reply_side_t::controller},
        {"live record", live, reply_side_t::controller},
        {"OBD status", obd_fixed_reply('S', {0x20, 36, 'C', 2}), reply_side_t::obd},
        {"OBD data", obd_var_reply('R', {0x1A, 0xF8}), reply_side_t::obd},
        {"OBD empty data", obd_var_reply('R', {}), reply_side_t::obd},
    };
    std::mt19937 random(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(check_passes(c.reply, c.side));
        // Each of the 300 garbles must keep the length, the code byte and the terminator and still
        // fail the check, even for the OBD reply with no data bytes.
        for (int k = 0; k < 300; ++k) {
            bytes_t garbled = c.reply;
            garble_reply(garbled, random);
            ASSERT_EQ(garbled.size(), c.reply.size());
            EXPECT_EQ(garbled.back(), c.reply.back());
            EXPECT_EQ(garbled[0], c.reply[0]) << "the code stays";
            EXPECT_FALSE(check_passes(garbled, c.side)) << k;
        }
    }
}

// Probability 1 puts a kind on every reply, 0 on none; noise never holds a terminator, so it is
// never a whole frame; a hold stays in its range.
TEST(RandomReplyFaults, EachKindComesAsAsked) {
    struct case_t {
        const char* name;
        random_faults_t faults;
    };
    // The fields given here are the seed, then the lost, garbled, noise and held probabilities,
    // then the held minimum and maximum in ms.
    const case_t cases[] = {
        {"lost", {1, 1, 0, 0, 0}},
        {"garbled", {1, 0, 1, 0, 0}},
        {"noise", {1, 0, 0, 1, 0}},
        {"held", {1, 0, 0, 0, 1, 30, 60}},
        {"all but lost", {1, 0, 1, 1, 1, 30, 60}},
        {"none", {1, 0, 0, 0, 0, 30, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        random_reply_faults_t faults(c.faults);
        for (int k = 0; k < 200; ++k) {
            bytes_t reply = item;
            // draw edits reply in place, which is how a garbled reply comes to differ from item.
            const drawn_faults_t drawn = faults.draw(reply);
            EXPECT_EQ(drawn.lost, c.faults.lost == 1);
            EXPECT_EQ(drawn.garbled, c.faults.garbled == 1);
            EXPECT_EQ(reply != item, c.faults.garbled == 1);
            EXPECT_EQ(drawn.noise.empty(), c.faults.noise == 0);
            EXPECT_LE(drawn.noise.size(), 6u);
            for (auto b : drawn.noise) EXPECT_TRUE(b != terminator && b != obd_terminator);
            EXPECT_EQ(drawn.held, c.faults.held == 1);
            if (drawn.held) {
                EXPECT_GE(drawn.held_ms, 30);
                EXPECT_LE(drawn.held_ms, 60);
            }

            // put_on puts the noise ahead of the reply in the first chunk and sets that chunk's
            // delay to held_ms, leaving the 5 ms split pause on the second chunk.
            auto chunks = shape_reply(reply, fault_kind_t::split, 5);
            random_reply_faults_t::put_on(drawn, chunks);
            bytes_t expected = drawn.noise;
            expected.insert(expected.end(), reply.begin(), reply.end());
            EXPECT_EQ(joined(chunks), expected) << "the noise comes before the reply";
            EXPECT_EQ(chunks[0].delay_ms, drawn.held_ms);
            EXPECT_EQ(chunks[1].delay_ms, 5);
        }
    }
}

// A cut reply is the head of the reply, never all of it; a trailer follows the whole reply, in
// its last write or a chunk of its own, and holds no byte that could start a reply.
TEST(RandomReplyFaults, ACutReplyIsItsHeadAndATrailerFollowsWithNoReplyCode) {
    // With gap 0 the trailer rides in the reply's last write, giving one chunk. With gap 3 it
    // becomes a chunk of its own, sent 3 ms later.
    for (int gap : {0, 3}) {
        SCOPED_TRACE(gap);
        random_faults_t settings;
        settings.cut = 0.5;
        settings.trailer = 1;
        settings.trailer_gap_ms = gap;
        random_reply_faults_t faults(settings);
        int cut = 0;
        for (int k = 0; k < 200; ++k) {
            bytes_t reply = item;
            const drawn_faults_t drawn = faults.draw(reply);
            cut += drawn.cut;
            // A cut shortens the reply but keeps its head, so every byte left still matches the
            // start of item.
            EXPECT_EQ(reply.size() < item.size(), drawn.cut);
            EXPECT_TRUE(std::equal(reply.begin(), reply.end(), item.begin()));
            ASSERT_FALSE(drawn.trailer.empty());
            EXPECT_LE(drawn.trailer.size(), 3u);
            // No trailer byte is in reply_codes, so none can be taken for the start of a reply.
            for (auto b : drawn.trailer) EXPECT_EQ(reply_codes.find(char(b)), std::string::npos);
            auto chunks = shape_reply(reply, fault_kind_t::none, 0);
            random_reply_faults_t::put_on(drawn, chunks);
            bytes_t expected = reply;
            expected.insert(expected.end(), drawn.trailer.begin(), drawn.trailer.end());
            EXPECT_EQ(joined(chunks), expected);
            EXPECT_EQ(chunks.size(), gap > 0 ? 2u : 1u);
            EXPECT_EQ(chunks.back().delay_ms, gap);
        }
        // At probability 0.5 over 200 draws, about 100 replies are cut; the bounds 50 and 150
        // leave room for chance.
        EXPECT_GT(cut, 50);
        EXPECT_LT(cut, 150);
    }
}

// Frames nobody asked for come in the reply's burst right behind it: the reply again, then the
// unasked frame, and the trailer after them.
TEST(RandomReplyFaults, FramesNobodyAskedForFollowTheReplyInItsBurst) {
    const bytes_t stray = {'d', 0x3F, 0xEE, 0xEE, 0x0B, ';'};
    random_faults_t settings;
    settings.twice = 0.5;
    settings.unasked = 0.5;
    settings.unasked_frame = stray;
    settings.trailer = 1;
    random_reply_faults_t faults(settings);
    int twice = 0, unasked = 0;
    for (int k = 0; k < 200; ++k) {
        bytes_t reply = item;
        const drawn_faults_t drawn = faults.draw(reply);
        twice += drawn.twice;
        unasked += drawn.unasked;
        auto chunks = shape_reply(reply, fault_kind_t::none, 0);
        random_reply_faults_t::put_on(drawn, chunks);
        // The expected order is the reply, the reply again when twice was drawn, then stray when
        // unasked was drawn, then the trailer. With no trailer gap they all share one chunk.
        bytes_t expected = item;
        if (drawn.twice) expected.insert(expected.end(), item.begin(), item.end());
        if (drawn.unasked) expected.insert(expected.end(), stray.begin(), stray.end());
        expected.insert(expected.end(), drawn.trailer.begin(), drawn.trailer.end());
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(joined(chunks), expected);
    }
    EXPECT_GT(twice, 50);
    EXPECT_GT(unasked, 50);
}

// Every reply takes the same draws, so a seed gives the same faults to the same run of replies
// whatever was decided, and another seed other faults.
TEST(RandomReplyFaults, ASeedReproducesTheFaults) {
    // reply[2] changes with k, so garbling works on different bytes across the run. The seed is
    // the first field and each fault probability is 0.2.
    auto run = [](std::uint32_t seed) {
        random_reply_faults_t faults({seed, 0.2, 0.2, 0.2, 0.2, 0, 500});
        std::vector<std::pair<bytes_t, drawn_faults_t>> out;
        for (int k = 0; k < 300; ++k) {
            bytes_t reply = item;
            reply[2] = std::uint8_t(k);
            const auto drawn = faults.draw(reply);
            out.push_back({reply, drawn});
        }
        return out;
    };
    // Compares the replies after drawing and the lost, garbled, noise, held and held_ms fields of
    // each draw.
    auto same = [](const auto& a, const auto& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && x.second.lost == y.second.lost &&
                   x.second.garbled == y.second.garbled && x.second.noise == y.second.noise &&
                   x.second.held == y.second.held && x.second.held_ms == y.second.held_ms;
        });
    };
    const auto first = run(42);
    EXPECT_TRUE(same(first, run(42)));
    EXPECT_FALSE(same(first, run(43)));
    long lost = 0;
    for (const auto& [reply, drawn] : first) lost += drawn.lost;
    // At 0.2 over 300 replies, about 60 are lost; the bounds 30 and 120 are half and double that.
    EXPECT_GT(lost, 300 / 5 / 2);
    EXPECT_LT(lost, 300 / 5 * 2);
}

}  // namespace
}  // namespace sim
