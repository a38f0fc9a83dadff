// The line's timing, as one model without I/O and without a clock: it is told the time and what
// happened on the line, and answers what a request may do now and what a reply read counts as.
//
// The protocol has no sequence numbers and the controller answers in the order it was asked, so
// a reply that misses its read is still owed: it may arrive inside the read of a later request.
// The model keeps the owed replies. For the late window after its request went out an owed reply
// is awaited; after that it counts as lost, but it is remembered for a while longer, since a busy
// controller or adapter can answer later still. Bytes that arrive unasked pay the oldest owed
// replies they can hold. A reply whose code an owed reply shares could be that owed reply; a reply
// with another code cannot pass the later request's check, so it only makes that read fail (and
// is taken off when it stands before the reply). Hence:
// - A request is in the shadow of the owed replies with its reply code. In the shadow of the same
//   request (the live record polled again, an item tried again) a reply read holds the right
//   data, but it may be the late one: it counts as late, never as on time. In the shadow of a
//   different request the data itself may be foreign: the reader confirms it by a second read.
//   A reply read while one is awaited in its late window counts as late either way.
// - A turn of the main loop never waits: in another request's awaited shadow it leaves its turn.
//   The image read waits the shadow out twice in a run of failures; after that it sends at once.
//   Commands and identification wait it out (at most one late window).
// - After a whole but bad reply, or stray bytes, a command waits for a moment of quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// How long the port waits on the line.
struct line_timing_t {
    // A read waits as long as the controller's 61 one-millisecond read attempts take.
    std::chrono::milliseconds read_wait{61};
    // A reply that missed its read can still be on its way: controllers have been seen to answer
    // up to 150 ms after the request. Counted from the request, twice that.
    std::chrono::milliseconds late_reply{300};
    // The line counts as quiet after this long without a byte (a reply takes about 1 ms on the
    // wire, a long one 12 ms).
    std::chrono::milliseconds quiet_line{20};
    // How long after its request a reply given up as lost is still remembered: a controller that
    // fell behind answers the requests it queued up one after another, seconds late.
    std::chrono::milliseconds lost_reply_memory{4000};
};

// What a checked reply counts as: answered on time; valid, but maybe a late reply that was owed
// (the same item's value when the request was the same, otherwise not to be trusted alone);
// failed.
enum class reply_verdict_t { on_time, late, failed };

// Who is about to send, which decides what it may do in a shadow.
enum class line_caller_t {
    // A turn of the main loop: never waits, leaves its turn instead.
    tick,
    // The main loop's live poll while a lost link is being decided: also leaves its turn in
    // the shadow of its own request, so that the deciding poll goes out with nothing owed.
    deciding_tick,
    // A command or an identification: waits out the shadow.
    command,
    // One read of the image, the car data or the work time: waits out the shadow at most twice
    // in a run of failures, then reads in it and has the value confirmed.
    item,
    // The read that confirms a value read in the shadow: waits until nothing with its reply
    // code is owed and the line is quiet, within the same allowance as an item's.
    confirmation,
};

// How a read ended: the reply came whole and passed its check, came whole and failed it, or
// did not come whole within the read's wait.
enum class read_end_t { valid, bad, short_read };

struct line_action_t {
    enum kind_t { send_now, leave_turn, wait_until } kind = send_now;
    std::chrono::steady_clock::time_point until{};
};

class line_model_t {
  public:
    using time_point = std::chrono::steady_clock::time_point;

    // How often the image read waits out a shadow in a run of failures: an item tried three
    // times gets two retries that cannot meet a late reply.
    static constexpr int waits_per_run = 2;

    explicit line_model_t(line_timing_t timing = {}) : timing_(timing) {}

    const line_timing_t& timing() const { return timing_; }
    void set_timing(const line_timing_t& timing) { timing_ = timing; }

    // What a request of these bytes, whose reply starts with reply_code, may do now.
    line_action_t before_request(time_point now, const std::string& request,
                                 std::uint8_t reply_code, line_caller_t caller) const;
    // A wait the model asked for is over (counted against the run's allowance).
    void waited();
    // Bytes came that no read asked for: thrown away before a request or while waiting. A whole
    // reply's worth pays the oldest owed reply of that size.
    void bytes_thrown_away(time_point now, std::size_t count);
    // A request that expects a reply went out, sent by caller.
    void request_sent(time_point now, const std::string& request, std::uint8_t reply_code,
                      std::size_t reply_size, line_caller_t caller = line_caller_t::command);
    // The read of the request sent last ended; what its reply counts as.
    reply_verdict_t read_ended(time_point now, read_end_t how);

    // Whether the request sent last went out in the shadow of a different request with the same
    // reply code (owed or remembered as lost): a valid reply read for it may hold another
    // request's data.
    bool sent_in_foreign_shadow() const { return foreign_shadow_; }
    // Whether it went out while a reply with its reply code was owed within its late window.
    bool sent_in_window_shadow() const { return window_shadow_; }
    // Whether a reply may still arrive, or the line has not yet been quiet after a bad reply.
    bool unsettled(time_point now) const;
    // How often bytes that no read asked for arrived (a stray reply, or the rest of one).
    unsigned strays() const { return strays_; }
    // How many replies are owed and not yet given up.
    std::size_t owed(time_point now) const;
    // When a read for the request sent last finds first_byte at its start: the length of an owed
    // reply of another code that starts so and stands before this reply (0: none). The reader
    // takes it off and tells stray_reply_taken.
    std::size_t owed_reply_before(time_point now, std::uint8_t first_byte) const;
    void stray_reply_taken(time_point now, std::uint8_t code);
    // The line was found answering on time with nothing stray between the replies: the replies
    // of this code taken as lost are not remembered any longer.
    void forget_owed(std::uint8_t code);
    // The line was closed or opened: nothing sent before can answer.
    void reset();

  private:
    struct owed_t {
        std::string request;
        std::uint8_t code;
        std::size_t size;
        time_point given_up_at;
        time_point forgotten_at;
    };
    void forget_given_up(time_point now);
    // Pays the oldest owed reply of this code (a stray reply taken off a read).
    void pay_oldest(std::uint8_t code);
    // A valid reply read in the shadow: it pays the oldest owed reply of its code, and its own
    // request's reply is owed in that one's place (as old as that one, unless it is the same
    // request's, which is owed from now on but for a confirmation's in a shadow only remembered).
    void take_over_oldest(const owed_t& mine);

    line_timing_t timing_;
    std::deque<owed_t> owed_;
    time_point quiet_after_{};
    unsigned strays_ = 0;
    int waits_in_run_ = 0;
    // The request sent last, and the shadows it went out in.
    std::string request_;
    std::uint8_t code_ = 0;
    std::size_t size_ = 0;
    line_caller_t caller_ = line_caller_t::command;
    time_point sent_at_{};
    bool shadow_ = false;
    bool window_shadow_ = false;
    bool same_shadow_ = false;
    bool foreign_shadow_ = false;
};
