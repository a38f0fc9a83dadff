// How the port keeps the controller's line in step, counted in requests on the line, never in
// time: bytes that hold no reply cost nothing, bytes that may hold one send the next request after
// the barrier, a barrier's reply counts wherever it is thrown away, only one barrier is out, and a
// reader trusts no reply once the line is out of step.
#include <gtest/gtest.h>

#include <string>

#include "link/frames.h"
#include "link/items.h"
#include "link_fixture.h"

using test_support::bytes_t;
using test_support::reply_frame;

namespace {

const bytes_t identify_request = {'I', 0, 0, 0};

class LineStep : public LinkTest {
  protected:
    // The request codes that reached the controller since the last look.
    std::string codes_sent() {
        std::string codes;
        for (const bytes_t& r : controller->wait_for_requests(1000, 50)) codes += char(r[0]);
        controller->clear_requests();
        return codes;
    }
    // Bytes that come unasked, queued on the line before the program's next request.
    void arrive_unasked(const bytes_t& bytes) {
        controller->line().send(bytes);
        ASSERT_TRUE(controller->line().wait_until_queued(bytes.size()));
    }
    bytes_t word_reply(int value) const {
        return reply_frame('d', {0, std::uint8_t(value >> 8), std::uint8_t(value)});
    }
    // The controller out of step, its identification out and its reply still to come.
    static void identification_out() {
        line_model_t& model = com_port().model();
        model.data_read_ended(line_side_t::controller, read_end_t::short_read);
        model.barrier_sent(line_side_t::controller);
    }
    // The controller in step with no barrier out: the next read goes out alone and stores its own
    // reply.
    void expect_in_step_with_the_next_read_alone(int word, int value) {
        EXPECT_TRUE(com_port().model().in_step(line_side_t::controller));
        EXPECT_FALSE(com_port().model().barrier_out(line_side_t::controller));
        controller->answer_next(word_reply(value));
        ASSERT_TRUE(read_param(word));
        EXPECT_EQ(w(word), value);
        EXPECT_EQ(codes_sent(), "d");
    }
};

TEST_F(LineStep, BytesThatStartNoReplyCostNothingBehindAReplyOrQueuedBeforeARequest) {
    const unsigned failed_before = com_port().failed_reads();
    bytes_t with_trailer = word_reply(0x0102);
    with_trailer.insert(with_trailer.end(), {0x00, 0xFF, ';'});
    controller->answer_next(with_trailer);
    ASSERT_TRUE(read_param(5));
    arrive_unasked({0x01, 0x3B, 0x25});
    controller->answer_next(word_reply(0x0304));
    ASSERT_TRUE(read_param(6));
    EXPECT_EQ(w(5), 0x0102);
    EXPECT_EQ(w(6), 0x0304);
    EXPECT_EQ(codes_sent(), "dd");
    EXPECT_EQ(com_port().failed_reads(), failed_before);
}

TEST_F(LineStep, AStrayFrameThrownAwayBeforeARequestSendsItAfterTheBarrier) {
    controller->answer_next(word_reply(1));
    ASSERT_TRUE(read_param(5));
    arrive_unasked(reply_frame('e', {1, 2, 3}));
    controller->answer_next(word_reply(0x0707));
    ASSERT_TRUE(read_param(6));
    EXPECT_EQ(codes_sent(), "dId");
    EXPECT_EQ(w(6), 0x0707);
}

TEST_F(LineStep, ABarriersReplyThrownAwayBeforeARequestOfTheOtherSideBringsItsSideInStep) {
    identification_out();
    arrive_unasked(identity);
    // Thrown away before a request of the OBD interface, it is still the barrier's reply.
    ASSERT_TRUE(com_port().prepare_for_reply(line_side_t::obd));
    expect_in_step_with_the_next_read_alone(7, 0x0909);
}

// The controller's barrier reply, held back behind a reply of the OBD interface, is taken in by
// the interface's read, whole behind its reply or in a read that failed: found there, the
// controller is in step at once, with no listen left to run out.
TEST_F(LineStep, ABarriersReplyTakenInByTheOtherSidesReadCountsAsFound) {
    const bytes_t status = {'S', 25, 0, 0, 0, 1, 0, 0, 0, 1, 0x5A, '%'};
    const struct {
        const char* name;
        bytes_t came;
        bool obd_read_good;
    } cases[] = {
        {"behind the interface's whole reply", status, true},
        {"in a read of the interface that failed", {}, false},
    };
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(20)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        identification_out();
        ASSERT_TRUE(com_port().prepare_for_reply(line_side_t::obd));
        bytes_t came = c.came;
        came.insert(came.end(), identity.begin(), identity.end());
        arrive_unasked(came);
        const bool whole = com_port().read(status.size());
        EXPECT_EQ(com_port().note_reply(line_side_t::obd, whole, status.size()), c.obd_read_good);
        expect_in_step_with_the_next_read_alone(8, 0x0C0D);
    }
}

// Sixteen read waits, about a second at the program's own wait: as long as a controller that
// fell behind is late.
TEST_F(LineStep, ListensSixteenTimesForTheIdentificationOutBeforeSendingAnother) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(5)});
    controller->answer_always({}, {});  // nothing answers
    EXPECT_FALSE(read_param(5));
    EXPECT_FALSE(read_param(5));  // the barrier goes out; the read is refused
    EXPECT_EQ(codes_sent(), "dI");
    for (int listen = 1; listen <= 16; ++listen) {
        EXPECT_FALSE(read_param(5));
        EXPECT_EQ(codes_sent(), "") << "listen " << listen;
    }
    EXPECT_FALSE(read_param(5));
    EXPECT_EQ(codes_sent(), "I");
}

// An identification asked for any reason is the barrier out: the next identification, the next
// read's barrier alike, listen for its reply instead of sending a second that could not be told
// from it.
TEST_F(LineStep, AnIdentificationOutIsListenedForByTheNextIdentificationAndTheNextRead) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(5)});
    controller->answer_always({}, {});
    EXPECT_EQ(identify_controller(), identify_no_reply);
    EXPECT_EQ(identify_controller(), identify_no_reply);
    EXPECT_FALSE(read_param(5));
    EXPECT_EQ(codes_sent(), "I");
    // Its reply, late, is found by the next attempt, and the read after it is the read's own.
    arrive_unasked(identity);
    controller->answer_next(word_reply(0x0A0B));
    EXPECT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0A0B);
    EXPECT_EQ(codes_sent(), "d");
}

// The reader asks the line, not only the reply's check: out of step, a reply that passes its check
// still belongs to nobody.
TEST_F(LineStep, AReaderOutOfStepTrustsNoValidReply) {
    controller->answer_next(word_reply(0x1234));
    send_param_read(5);
    ASSERT_TRUE(controller->line().wait_until_queued(item_reply_size));
    // Something came that may hold a reply of the controller while its request was out.
    const bytes_t stray = reply_frame('e', {1, 2, 3});
    com_port().model().bytes_unasked(stray.data(), stray.size());
    EXPECT_FALSE(read_item_reply('d'));
    EXPECT_EQ(bad_reply_count(), 1);
}

}  // namespace
