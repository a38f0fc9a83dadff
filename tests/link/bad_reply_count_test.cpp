/*
 * Tests the link's count of bad replies and its input draining, run against a scripted controller
 * on a test line. Each failed reply check raises the count by one up to 255, where it stays. A
 * good reply or a reset brings it back to zero, and a read on a closed port counts as a failure
 * too.
 */
#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/items.h"
#include "link_fixture.h"

using test_support::reply_frame;

class BadReplyCount : public LinkTest {
  protected:
    // One request answered by a reply of another kind.
    void fail_once() {
        // The reply code 'e' differs from the 'd' a parameter read accepts, so the read fails
        // whatever the three data bytes are.
        controller->answer_next(reply_frame('e', {0, 0, 0}));
        ASSERT_FALSE(read_param(1));
    }
};

TEST_F(BadReplyCount, CountsConsecutiveFailures) {
    for (int i = 1; i <= 40; ++i) {
        fail_once();
        EXPECT_EQ(bad_reply_count(), i);
    }
}

TEST_F(BadReplyCount, StopsAt255InsteadOfWrapping) {
    for (int i = 0; i < 300; ++i) fail_once();
    EXPECT_EQ(bad_reply_count(), 255);
}

TEST_F(BadReplyCount, ClearsOnAGoodReply) {
    fail_once();
    fail_once();
    controller->answer_next(reply_frame('d', {1, 0, 115}));
    ASSERT_TRUE(read_param(1));
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(BadReplyCount, ClearsOnReset) {
    fail_once();
    reset_bad_reply_count();
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(BadReplyCount, CountsAReadOnAClosedPort) {
    com_port().close();
    EXPECT_FALSE(check_reply(item_reply_size, 'd'));
    EXPECT_EQ(bad_reply_count(), 1);
}

class DrainInput : public LinkTest {};

TEST_F(DrainInput, TakesStaleBytesOffTheLine) {
    controller->line().send({1, 2, 3, 4});
    // The pause lets the four bytes reach the port before draining, so the final one-byte read
    // shows they were all taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(script_of([] { drain_input(); }, 0), "~20");
    EXPECT_FALSE(com_port().read(1));
}
