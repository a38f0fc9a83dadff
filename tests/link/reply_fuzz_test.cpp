// Any byte sequence from the line must leave the reply check with a plain yes or no: good
// replies of known bytes are taken, every damaged copy of one is refused, and no buffer is read
// past its end (the sanitizer build turns a stray read into a failure).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "link/frames.h"
#include "link_fixture.h"
#include "support/random_bytes.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using test_support::random_bytes;

struct known_reply_t {
    const char* what;
    std::uint8_t code;
    bytes frame;  // exactly the reply's n bytes
};

// Good replies as a controller sends them.
const std::vector<known_reply_t>& known_replies() {
    static const std::vector<known_reply_t> replies = [] {
        std::vector<known_reply_t> r = {
            {"item", 'd', {'d', 0x05, 0x12, 0x34, 0x4B, ';'}},
            {"item with a sum past 255", 'd', {'d', 0xFF, 0xFF, 0x03, 0x01, ';'}},
            {"all-zero item", 'd', {'d', 0x00, 0x00, 0x00, 0x00, ';'}},
            {"identification", 'I', {'I', 0x83, 0x12, 0x95, ';'}},
            {"car data", 'e', {'e', 0x3E, 0x41, 0x00, 0x7F, ';'}},
            {"shortest frame", 'd', {'d', 0x00, ';'}},
        };
        // A live record: 64 data bytes 0, 1, ..., 63 sum to 2016 = 0x7E0.
        bytes live{'V'};
        for (int i = 0; i < 64; ++i) live.push_back(static_cast<std::uint8_t>(i));
        live.push_back(0xE0);
        live.push_back(';');
        r.push_back({"live record", 'V', live});
        return r;
    }();
    return replies;
}

// The check on a heap block of exactly the given bytes, so a read past them is caught.
bool check_exact(const bytes& b, std::size_t n, std::uint8_t code) {
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[b.size()]);
    std::copy(b.begin(), b.end(), block.get());
    return reply_is_valid(block.get(), b.size(), n, code);
}

}  // namespace

TEST(ReplyFuzz, TakesEveryKnownGoodReplyWithAnySurplusBehindIt) {
    std::mt19937 rng(11);
    for (const known_reply_t& r : known_replies()) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(check_exact(r.frame, r.frame.size(), r.code));
        for (int round = 0; round < 50; ++round) {
            bytes longer = r.frame;
            const bytes surplus = random_bytes(rng, round);
            longer.insert(longer.end(), surplus.begin(), surplus.end());
            ASSERT_TRUE(check_exact(longer, r.frame.size(), r.code)) << round;
        }
    }
}

TEST(ReplyFuzz, RefusesAKnownGoodReplyWithAnyOneByteChanged) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> change(1, 255);
    for (const known_reply_t& r : known_replies()) {
        SCOPED_TRACE(r.what);
        for (std::size_t at = 0; at < r.frame.size(); ++at) {
            for (int round = 0; round < 20; ++round) {
                bytes damaged = r.frame;
                damaged[at] = static_cast<std::uint8_t>(damaged[at] + change(rng));
                ASSERT_FALSE(check_exact(damaged, r.frame.size(), r.code)) << "byte " << at;
            }
        }
        // Cut short by any number of bytes.
        for (std::size_t size = 0; size < r.frame.size(); ++size)
            EXPECT_FALSE(
                check_exact(bytes(r.frame.begin(), r.frame.begin() + size), r.frame.size(), r.code))
                << size;
    }
}

TEST(ReplyFuzz, RandomBuffersAreReadOnlyUpToTheirEnd) {
    std::mt19937 rng(4711);
    std::uniform_int_distribution<std::size_t> size(0, 80);
    std::uniform_int_distribution<std::size_t> expected(0, 90);
    for (int round = 0; round < 100000; ++round) {
        bytes b = random_bytes(rng, size(rng));
        if (!b.empty() && round % 3 == 0) b[0] = 'd';  // so the later checks are reached too
        const std::size_t n = expected(rng);
        const bool verdict = check_exact(b, n, 'd');
        if (b.size() < n || n < 3) {
            ASSERT_FALSE(verdict) << "round " << round;
        }
    }
}

class ReplyLineFuzz : public LinkTest {};

// Random garbage of random length, some of it starting like a reply, alternates with good
// replies followed by garbage: each verdict is known from how the bytes were made.
TEST_F(ReplyLineFuzz, GarbageFromTheLineIsCountedAndTheNextGoodReplyIsRead) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> size(6, 400);
    std::uniform_int_distribution<int> not_terminator(0, 254);
    int failures_in_a_row = 0;
    for (int round = 0; round < 40; ++round) {
        bytes sent = random_bytes(rng, size(rng));
        const bool good = round % 4 == 1;
        if (good) {
            const bytes reply = test_support::reply_frame('d', random_bytes(rng, 3));
            std::copy(reply.begin(), reply.end(), sent.begin());
        } else {
            if (round % 2) sent[0] = 'd';
            const int t = not_terminator(rng);
            sent[5] = static_cast<std::uint8_t>(t < ';' ? t : t + 1);
        }
        controller->answer_next(sent);
        send_param_read(5);
        ASSERT_EQ(check_reply(item_reply_size, 'd'), good) << "round " << round;
        ASSERT_LE(com_port().rx_count(), static_cast<int>(com_port().capacity()));
        failures_in_a_row = good ? 0 : failures_in_a_row + 1;
        ASSERT_EQ(bad_reply_count(), failures_in_a_row);
    }
    // Whatever came before, a good reply is recognised and clears the count.
    controller->answer_next(test_support::reply_frame('d', {5, 0x12, 0x34}));
    send_param_read(5);
    EXPECT_TRUE(check_reply(item_reply_size, 'd'));
    EXPECT_EQ(bad_reply_count(), 0);
}
