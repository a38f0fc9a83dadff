// Any byte sequence from the line must leave the reply check with a plain yes or no.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "link/frames.h"
#include "link_fixture.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// An independent statement of what a good reply is.
bool expected_valid(const bytes& b, std::size_t n, std::uint8_t code) {
    if (n < 3 || b.size() < n) return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i + 2 < n; ++i) sum += b[i];
    return b[0] == code && (sum & 0xFF) == b[n - 2] && b[n - 1] == ';';
}

bytes random_bytes(std::mt19937& rng, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(byte(rng));
    return b;
}

}  // namespace

TEST(ReplyFuzz, RandomBuffersGetTheRightVerdict) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> size(0, 80);
    const std::size_t lengths[] = {0, 1, 2, 3, 5, 6, 67};
    int accepted = 0;
    for (int round = 0; round < 200000; ++round) {
        bytes b = random_bytes(rng, size(rng));
        // Make a share of them nearly right so the later checks are reached too.
        if (!b.empty() && round % 3 == 0) b[0] = 'd';
        if (b.size() >= 6 && round % 5 == 0) {
            b[5] = ';';
            b[4] = static_cast<std::uint8_t>(b[1] + b[2] + b[3]);
        }
        const std::size_t n = lengths[round % std::size(lengths)];
        const bool verdict = reply_is_valid(b.data(), b.size(), n, 'd');
        ASSERT_EQ(verdict, expected_valid(b, n, 'd')) << "round " << round;
        accepted += verdict;
    }
    EXPECT_GT(accepted, 0);
}

class ReplyLineFuzz : public LinkTest {};

TEST_F(ReplyLineFuzz, GarbageFromTheLineIsCountedAndTheNextGoodReplyIsRead) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> size(6, 400);
    int failures_in_a_row = 0;
    for (int round = 0; round < 40; ++round) {
        bytes garbage = random_bytes(rng, size(rng));
        if (round % 2) garbage[0] = 'd';
        if (round % 4 == 1) {  // now and then a reply that happens to be well formed
            garbage[4] = static_cast<std::uint8_t>(garbage[1] + garbage[2] + garbage[3]);
            garbage[5] = ';';
        }
        controller->answer_next(garbage);
        send_param_read(5);
        const bool verdict = check_reply(item_reply_size, 'd');
        ASSERT_EQ(verdict, expected_valid(garbage, item_reply_size, 'd')) << "round " << round;
        ASSERT_LE(com_port().rx_count(), static_cast<int>(com_port().capacity()));
        failures_in_a_row = verdict ? 0 : failures_in_a_row + 1;
        ASSERT_EQ(bad_reply_count(), failures_in_a_row);
    }
    // Whatever came before, a good reply is recognised and clears the count.
    controller->answer_next(test_support::reply_frame('d', {5, 0x12, 0x34}));
    send_param_read(5);
    EXPECT_TRUE(check_reply(item_reply_size, 'd'));
    EXPECT_EQ(bad_reply_count(), 0);
}
