// How the port keeps the controller's line in step, counted in requests on the line and values
// stored, never in time: bytes that hold no reply cost nothing wherever they land, bytes that may
// hold one send the next request after the barrier, a barrier's reply counts wherever it is thrown
// away, only one barrier is out, a reader trusts no reply once the line is out of step, and what
// the line owes outlives the port's closing.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "link/frames.h"
#include "link/items.h"
#include "link_fixture.h"
#include "support/pty_pair.h"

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
    // The bytes of `first`, then those of `second`, as one burst.
    template <class Bytes>
    static bytes_t then(bytes_t first, const Bytes& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
    // The controller silent at its identification, as the program finds it: the identification
    // out, its reply still to come, and the controller not known. The read wait stays `wait`.
    void identification_out(std::chrono::milliseconds wait = std::chrono::milliseconds(100)) {
        com_port().set_timing(line_timing_t{wait});
        controller->answer_always({}, {});
        EXPECT_EQ(identify_controller(), identify_no_reply);
        EXPECT_EQ(codes_sent(), "I");
        EXPECT_TRUE(com_port().model().listening(line_side_t::controller) ||
                    com_port().model().barrier_out(line_side_t::controller));
        EXPECT_FALSE(com_port().model().knows_controller());
        com_port().set_timing(test_support::generous_line_timing());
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
    const bytes_t with_trailer = then(word_reply(0x0102), bytes_t{0x00, 0xFF, ';'});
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

// The interface answers through the controller, and a command acts on it: with the controller not
// known, neither goes out but behind an answered identification. The one out is listened for (a
// listen sends nothing); its reply, queued before the request or coming within the listen, lets
// the request go. Unanswered, the interface's request is refused and the command sends nothing and
// counts as a failed send.
TEST_F(LineStep, NothingButAnIdentificationGoesToAControllerNotKnown) {
    const struct {
        const char* name;
        int reply_after_ms;  // 0: queued before; -1: never
        bool goes;
    } cases[] = {
        {"its reply queued before the request", 0, true},
        {"its reply within the listen", 100, true},
        {"no reply", -1, false},
    };
    const struct {
        const char* name;
        std::function<bool()> request;
        const char* sent;
    } requests[] = {
        {"an interface request", [] { return com_port().prepare_for_reply(line_side_t::obd); }, ""},
        {"a command",
         [] {
             const unsigned failures = send_failures();
             send_lpg();
             return send_failures() == failures;
         },
         "G"},
    };
    for (const auto& r : requests) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.name) + ", " + c.name);
            identification_out();
            com_port().set_timing(line_timing_t{std::chrono::milliseconds(500)});
            if (c.reply_after_ms == 0) arrive_unasked(identity);
            std::thread late;
            if (c.reply_after_ms > 0) {
                late = std::thread([this, &c] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.reply_after_ms));
                    controller->line().send(identity);
                });
            }
            EXPECT_EQ(r.request(), c.goes);
            if (late.joinable()) late.join();
            EXPECT_EQ(com_port().model().knows_controller(), c.goes);
            EXPECT_EQ(codes_sent(), c.goes ? r.sent : "");
        }
        // Known again for the next kind of request: the identification out is answered.
        com_port().set_timing(test_support::generous_line_timing());
        arrive_unasked(identity);
        EXPECT_EQ(identify_controller(), identify_known_family);
        EXPECT_EQ(codes_sent(), "");
    }
}

// Eighteen read waits, about a second at the program's own wait: as long as a controller that
// fell behind is late. Until they have passed since the identification went out, reads only
// listen for its reply; then the controller owes nothing, but who is there is still not known:
// the next read sends another identification, never a read nobody identified.
TEST_F(LineStep, ListensForTheIdentificationOutUntilItsReachHasPassedThenAsksAgain) {
    using clock = std::chrono::steady_clock;
    const line_timing_t timing{std::chrono::milliseconds(20)};
    const auto reach = timing.read_wait * line_model_t::controller_listens;
    com_port().set_timing(timing);
    controller->answer_always({}, {});  // nothing answers
    EXPECT_FALSE(read_param(5));
    // The barrier goes out, no sooner than now; the read is refused.
    const auto before_identification = clock::now();
    EXPECT_FALSE(read_param(5));
    EXPECT_EQ(codes_sent(), "dI");
    int listens = 0;
    std::string codes;
    while (codes.empty() && listens <= line_model_t::controller_listens) {
        EXPECT_FALSE(read_param(5));
        const auto after_read = clock::now();
        codes = codes_sent();
        if (codes.empty()) {
            ++listens;
        } else {
            // It went out no sooner than the reach after the identification.
            EXPECT_GE(after_read - before_identification, reach);
        }
        // Surely within the reach, a read only listens; a busy machine only makes that rarer.
        if (after_read - before_identification < reach) {
            EXPECT_EQ(codes, "");
        }
    }
    EXPECT_EQ(codes, "I");
    EXPECT_LT(listens, line_model_t::controller_listens);
    // Its reply, found, lets the read go out after it.
    com_port().set_timing(test_support::generous_line_timing());
    arrive_unasked(identity);
    controller->answer_next(word_reply(0x0505));
    EXPECT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0505);
    EXPECT_EQ(codes_sent(), "d");
}

// An identification asked for any reason is the barrier out: the next identification, the next
// read's barrier alike, listen for its reply instead of sending a second that could not be told
// from it.
TEST_F(LineStep, AnIdentificationOutIsListenedForByTheNextIdentificationAndTheNextRead) {
    // Short waits, and a reach (eighteen of them) longer than the test's own pauses.
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(200)});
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

// A trailer of the reply before that came after the next request went out lands in that
// request's read, ahead of its reply: passed over while both sides are in step. A reply whose code
// byte was spoilt into such a byte is passed over the same way, and the frame read from within it
// fails its check. With the OBD interface out of step, a read passes over nothing.
TEST_F(LineStep, NoiseAheadOfAReplyInItsReadCostsNothingWhileBothSidesAreInStep) {
    const bytes_t trailer = {0x00, 0xFF, ';'};
    const unsigned failed_before = com_port().failed_reads();
    controller->answer_next(then(trailer, word_reply(0x0102)));
    ASSERT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0102);
    EXPECT_EQ(codes_sent(), "d");
    EXPECT_EQ(com_port().failed_reads(), failed_before);

    // 'd' 00 64 10 with its code spoilt, and two bytes of no reply behind it.
    w(6) = 0;
    controller->answer_next({0x00, 0x00, 0x64, 0x10, 0x74, ';', 0x01, 0x02});
    EXPECT_FALSE(read_param(6));
    EXPECT_EQ(w(6), 0);
    EXPECT_FALSE(com_port().model().in_step(line_side_t::controller));

    controller->answer_next(word_reply(0x0304));
    ASSERT_TRUE(read_param(6));
    EXPECT_EQ(codes_sent(), "dId");
    com_port().model().data_read_ended(line_side_t::obd, read_end_t::short_read);
    controller->answer_next(then(trailer, word_reply(0x0506)));
    EXPECT_FALSE(read_param(7));
}

// The identification on a line out of step looks for the known reply whole, behind whatever the
// controller still owed: here the reply of a read that came too late for its own.
TEST_F(LineStep, AnIdentificationOnALineOutOfStepFindsItsReplyBehindALateDataReply) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(20)});
    controller->answer_always({}, {});
    controller->stay_silent();
    EXPECT_FALSE(read_param(5));
    com_port().set_timing(test_support::generous_line_timing());
    controller->answer_next(then(word_reply(0x0505), identity));
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(codes_sent(), "dI");
    expect_in_step_with_the_next_read_alone(6, 0x0606);
}

// The bytes behind the identification's reply, read on a line in step, are taken in: the OBD
// interface's barrier reply among them brings the interface in step, with no query and no listen.
TEST_F(LineStep, TheInterfacesBarrierReplyBehindTheIdentificationsBringsItInStep) {
    const bytes_t answer = {'S', ' ', 0x24, 0x43, 0x02, 0x85, '%'};
    const request_frame_t query = {'P', 0x21, 0, 0, 0, '%'};
    const auto ask_interface = [&] {
        if (com_port().prepare_barrier(line_side_t::obd, std::string(query.begin(), query.end())))
            com_port().write(query.data(), query.size());
        return com_port().read_barrier_reply(
            line_side_t::obd, answer.size(),
            [](const std::uint8_t* bytes, std::size_t n) {
                return n >= 7 && bytes[0] == 'S' && bytes[6] == '%';
            },
            nullptr);
    };
    // The interface found, then its query once more, unanswered: its barrier is out.
    controller->answer_next(answer);
    ASSERT_TRUE(ask_interface());
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(50)});
    controller->stay_silent();
    EXPECT_FALSE(ask_interface());
    com_port().set_timing(test_support::generous_line_timing());
    ASSERT_FALSE(com_port().model().in_step(line_side_t::obd));
    ASSERT_TRUE(com_port().model().barrier_out(line_side_t::obd));

    controller->answer_always({}, {});
    controller->answer_next(then(identity, answer));
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_TRUE(com_port().model().in_step(line_side_t::obd));
    EXPECT_FALSE(com_port().model().barrier_out(line_side_t::obd));
    EXPECT_TRUE(com_port().prepare_for_reply(line_side_t::obd));
    EXPECT_EQ(codes_sent(), "PPI");
}

// A listen waits its whole read wait from when it begins, not from the last request sent (here
// the identification, whose own wait is over): the reply that comes meanwhile is found. The wait
// is long, so that only a listen that began its wait at the identification misses the reply,
// however busy the machine.
TEST_F(LineStep, AListenWaitsFromItsOwnStart) {
    const auto wait = std::chrono::seconds(1);
    identification_out(wait);
    com_port().set_timing(line_timing_t{wait});
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        controller->line().send(identity);
    });
    const identify_result_t result = identify_controller();
    late.join();
    EXPECT_EQ(result, identify_known_family);
    EXPECT_EQ(codes_sent(), "");
}

// Closed and opened again at once, the port keeps what the line owed: the reply to a read sent
// before the close comes after it, ahead of the next request's own, and is dropped before the
// barrier instead of being stored as the next request's.
TEST_F(LineStep, AReplyOwedAcrossAReopenIsNeverTakenForTheNextRequests) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(20)});
    controller->answer_always({}, {});
    controller->stay_silent();
    EXPECT_FALSE(read_param(5));
    com_port().close();
    ASSERT_TRUE(com_port().open(port));
    com_port().set_timing(test_support::generous_line_timing());
    // In order: word 5's reply first, then the answer to what was asked next.
    controller->answer_next(then(word_reply(0x0505), identity));
    controller->answer_next(word_reply(0x0606));
    EXPECT_TRUE(read_param(6));
    EXPECT_EQ(w(6), 0x0606);
    EXPECT_EQ(codes_sent(), "dId");
}

// An identification out when the port closed is listened for after it opens again, not sent a
// second time; one closed for longer than a reply can be late starts afresh, and another
// controller found there meanwhile is taken at its first identification.
TEST_F(LineStep, AnIdentificationOutOutlivesABriefCloseButNotALongOne) {
    controller->answer_always({}, {});
    identification_out();
    com_port().close();
    ASSERT_TRUE(com_port().open(port));
    arrive_unasked(identity);
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(codes_sent(), "");

    const auto wait = std::chrono::milliseconds(5);
    identification_out(wait);
    com_port().set_timing(line_timing_t{wait});
    com_port().close();
    std::this_thread::sleep_for(wait * (line_model_t::reach_in_read_waits + 1));
    ASSERT_TRUE(com_port().open(port));
    com_port().set_timing(test_support::generous_line_timing());
    controller->answer_next(test_support::reply_frame('I', {0x44, 0x20}));
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(controller_type(), 0x44);
    EXPECT_EQ(codes_sent(), "I");
}

// A device made anew under the same name (another stand-in on the port) is another line: nothing
// the old one owed is waited for.
TEST_F(LineStep, ADeviceMadeAnewStartsAfresh) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(20)});
    controller->answer_always({}, {});
    EXPECT_EQ(identify_controller(), identify_no_reply);
    com_port().close();
    controller.reset();
    controller = std::make_unique<test_support::scripted_controller_t>(port);
    ASSERT_TRUE(com_port().open(port));
    com_port().set_timing(test_support::generous_line_timing());
    controller->answer_next(identity);
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(codes_sent(), "I");
}

// What came while the port was closed is taken in when it opens again: the reply of the
// identification out is found there, and the next read goes out alone.
TEST_F(LineStep, AReplyThatCameWhileThePortWasClosedIsTakenInAtTheReopen) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(200)});
    controller->answer_always({}, {});
    EXPECT_EQ(identify_controller(), identify_no_reply);
    com_port().close();
    arrive_unasked(identity);
    ASSERT_TRUE(com_port().open(port));
    com_port().set_timing(test_support::generous_line_timing());
    EXPECT_EQ(codes_sent(), "I");
    expect_in_step_with_the_next_read_alone(6, 0x0606);
}

// Opening another device meanwhile keeps this one's line: the identification still out is
// listened for, not sent a second time.
TEST_F(LineStep, AnotherDeviceOpenedMeanwhileKeepsTheLineOfThisOne) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(200)});
    controller->answer_always({}, {});
    EXPECT_EQ(identify_controller(), identify_no_reply);
    com_port().close();
    constexpr int other_port = port + 1;
    test_support::pty_pair_t other;
    other.publish_as_port(other_port);
    ASSERT_TRUE(com_port().open(other_port));
    com_port().close();
    ASSERT_TRUE(com_port().open(port));
    test_support::forget_port(other_port);
    com_port().set_timing(test_support::generous_line_timing());
    arrive_unasked(identity);
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(codes_sent(), "I");
}

// A side never asked on this device owes nothing: a stray frame of the interface's reply code
// puts it out of step no more than noise does, and a read still passes over noise ahead of its
// reply.
TEST_F(LineStep, ASideNeverAskedOnTheDeviceOwesNothing) {
    arrive_unasked({'S', 0x01, 0x02, '%'});
    controller->answer_next(then(bytes_t{0x00, 0xFF}, word_reply(0x0A0B)));
    ASSERT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0A0B);
    EXPECT_EQ(codes_sent(), "d");
    EXPECT_TRUE(com_port().model().in_step(line_side_t::obd));
}

// Noise that comes in several pieces ahead of the reply is all passed over, not only the first.
TEST_F(LineStep, NoiseAheadOfAReplyInSeveralPiecesCostsNothing) {
    const bytes_t noise = {0x00, 0xFF, 0x01, 0x02};
    // Two bytes a piece, 100 ms apart: two pieces of noise, then the reply.
    controller->answer_next(then(noise, word_reply(0x0708)), 5, 100);
    ASSERT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0708);
    EXPECT_EQ(codes_sent(), "d");
}

// A connect's identification takes a whole identification reply from whoever answers, also while
// listening for one still out: another controller on the line is the one found.
TEST_F(LineStep, AnIdentificationListenedForTakesAnotherControllersReply) {
    const bytes_t pikar = test_support::reply_frame('I', {0x44, 0x20});
    identification_out();
    com_port().close();
    ASSERT_TRUE(com_port().open(port));
    arrive_unasked(pikar);
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_EQ(controller_type(), 0x44);
    EXPECT_EQ(codes_sent(), "");
    EXPECT_FALSE(com_port().model().link_lost());
    expect_in_step_with_the_next_read_alone(6, 0x0606);
}

// Connected, a barrier answered by another controller ends the link: the program holds the image
// of the one before, so the read it was for does not go out, and neither does any write.
TEST_F(LineStep, ABarrierAnsweredByAnotherControllerEndsTheLinkAndNothingIsWritten) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(50)});
    controller->answer_always({}, {});
    controller->stay_silent();
    EXPECT_FALSE(read_param(5));
    com_port().set_timing(test_support::generous_line_timing());
    controller->answer_next(test_support::reply_frame('I', {0x44, 0x20}));
    EXPECT_FALSE(read_param(6));
    EXPECT_EQ(codes_sent(), "dI");
    EXPECT_TRUE(controller_link_lost());
    w(3) = 0x1234;
    write_param(3);
    send_petrol();
    EXPECT_FALSE(write_or_give_up([] { write_param(3); }));
    EXPECT_EQ(codes_sent(), "");
}

// A controller with no OBD interface never answers the interface's query. Beside that one reply
// owed, noise ahead of a controller's reply costs nothing; but a frame behind noise that may lie
// inside the interface's answer, spoilt in its code byte, is nobody's reply: here the answer's
// tail and the reply's head make a frame that passes the controller's check.
TEST_F(LineStep, BesideAnInterfaceQueryUnansweredNoiseCostsNothingButNoFrameIsReadFromItsAnswer) {
    com_port().set_timing(line_timing_t{std::chrono::milliseconds(100)});
    const request_frame_t query = {'P', 0x21, 0, 0, 0, '%'};
    ASSERT_TRUE(
        com_port().prepare_barrier(line_side_t::obd, std::string(query.begin(), query.end())));
    EXPECT_FALSE(com_port().read_barrier_reply(
        line_side_t::obd, 7, [](const std::uint8_t*, std::size_t) { return false; }, nullptr));
    ASSERT_FALSE(com_port().model().in_step(line_side_t::obd));
    com_port().set_timing(test_support::generous_line_timing());

    const bytes_t noise = {0x00, 0xFF};
    controller->answer_next(then(noise, word_reply(0x0102)));
    ASSERT_TRUE(read_param(5));
    EXPECT_EQ(w(5), 0x0102);

    // The answer's tail behind its spoilt code byte, then word 59's reply (its first byte ';').
    const bytes_t spoilt_answer = {0x01, 0x20, 0x24, 'd', 0x1F, 0x20, '%'};
    w(59) = 0;
    controller->answer_next(then(spoilt_answer, test_support::reply_frame('d', {';', 0x12, 0x34})));
    EXPECT_FALSE(read_param(59));
    EXPECT_EQ(w(59), 0);
    EXPECT_EQ(codes_sent(), "dd");
}

}  // namespace
