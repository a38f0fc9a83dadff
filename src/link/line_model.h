// Whether the line is in step with each side that answers on it, and whether the controller's
// link is lost: one model without I/O, told what happened on the line.
//
// The controller answers its requests one after another, in the order they came, and so does the
// OBD interface inside it; a reply carries no request number. That order is what this model
// rests on. After a read that ended short or bad, or bytes that no read asked for, nobody can
// tell which request the next bytes of that side answer: the side is out of step. It comes back
// in step only through its barrier: a request whose reply no data request shares and whose bytes
// are known (the controller's identification as read at connect, the OBD interface's answer to
// its query as read when it was found), read by looking for that whole frame and dropping
// everything before it. Once the barrier's reply is in, nothing asked before it can still come.
// Only one barrier should be out at a time: two barriers out could not be told apart, and a data
// request sent after the reply of the older one would meet whatever was asked between them. So
// after a barrier whose reply did not come in its read, the next attempts listen for that reply
// without sending; a new barrier goes out only when that reply came spoilt, or after so many
// listens that it is taken as lost.
// Hence one rule for every reader:
// - in step, a read that ends valid holds its own request's reply, however late it came;
// - out of step, no reply is trusted: the next request of that side goes after its barrier, and
//   without a barrier it does not go out at all;
// - every failed check counts toward the lost link, a barrier's too; only a data reply read in
//   step clears the count. The OBD interface keeps a count of its own (in its channel), which
//   never ends the controller's link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The two sides that answer on the controller's line.
enum class line_side_t { controller, obd };

// How a read ended: the reply came whole and passed its check, came whole and failed it, or did
// not come whole within the read's wait.
enum class read_end_t { valid, bad, short_read };

class line_model_t {
  public:
    // This many failed checks in a row mean the controller is gone.
    static constexpr int failed_checks_for_lost_link = 40;
    // The count stops here, so a silent controller stays visible.
    static constexpr int count_limit = 255;
    // Read waits listened for a side's barrier reply before it is taken as lost and a new one
    // sent. The controller's cover the second a controller that fell behind is late by, so that
    // a late line never has two barriers out; the OBD interface's link survives only ten failed
    // checks, so a lost barrier of its must cost fewer.
    static constexpr int listens_before_new_barrier(line_side_t side) {
        return side == line_side_t::controller ? 16 : 2;
    }

    // The side's barrier reply, exactly as it was read; empty while none is known.
    void set_barrier(line_side_t side, std::string frame);
    const std::string& barrier(line_side_t side) const;
    bool in_step(line_side_t side) const;

    // Bytes came that no read asked for. They put out of step each side whose replies they may
    // hold (by the first byte of its replies); bytes that hold none of them put out of step the
    // side that was asked last, whose reply they may stand before.
    void bytes_unasked(const std::uint8_t* bytes, std::size_t n, line_side_t asked_last);
    // A data read of the side ended; whether it holds its request's reply.
    bool data_read_ended(line_side_t side, read_end_t how);
    // The side's barrier reply was found: the side is in step again. Of the bytes dropped before
    // it, those that may hold the other side's replies put that side out of step.
    void barrier_found(line_side_t side, const std::uint8_t* dropped, std::size_t n);
    // Looks for the side's barrier reply, whole, in bytes that came (the last copy when a burst of
    // them came: the replies to barriers sent before, held back). Found, the side is in step as
    // barrier_found says, and what came after it counts as unasked; false when it is not there.
    bool barrier_reply_in(line_side_t side, const std::uint8_t* bytes, std::size_t n,
                          line_side_t asked_last);
    // The side's barrier did not come back (or the side has none to send): a failed check.
    void barrier_failed(line_side_t side);
    // Whether the side's next attempt sends a new barrier, rather than listening for the reply
    // of the one out.
    bool sends_barrier(line_side_t side) const;
    // The side's barrier was sent, or its reply listened for once more.
    void barrier_sent(line_side_t side);
    void listened(line_side_t side);
    // The barrier's reply came spoilt (cut short, or whole with other bytes than it has): it
    // cannot come again, so the next attempt sends a new barrier.
    void barrier_spoilt(line_side_t side) { of(side).barrier_out = false; }
    // Whether bytes hold the start of a spoilt copy of the frame: its first two bytes, or its
    // first and last ones in place (no data reply of the side starts so).
    static bool holds_spoilt_copy(const std::uint8_t* bytes, std::size_t n,
                                  const std::string& frame);
    // Whether a barrier of the side is out with its reply not yet found.
    bool barrier_out(line_side_t side) const { return of(side).barrier_out; }

    // The controller's failed checks in a row.
    int failed_checks() const { return failed_checks_; }
    // The controller's link is lost: forty failed checks, or given up by lose_link.
    bool link_lost() const { return lost_ || failed_checks_ >= failed_checks_for_lost_link; }
    // The line is gone for a reason no read can see (a request that could not be written).
    void lose_link() { lost_ = true; }
    // A new controller or a connection given up: the count starts again.
    void clear_failed_checks();

    // Whether the byte can start a reply of the side.
    static bool starts_reply(line_side_t side, std::uint8_t byte);
    // Where the last whole copy of frame starts in [bytes, bytes + n); n when there is none.
    static std::size_t find_last(const std::uint8_t* bytes, std::size_t n,
                                 const std::string& frame);

    // The OBD interface was switched off or forgotten: its barrier is no longer known.
    void forget(line_side_t side);
    // The line was closed or opened: nothing sent before can answer, and no barrier is known.
    void reset();

  private:
    struct side_state_t {
        bool in_step = true;
        std::string barrier;
        bool barrier_out = false;
        int listens = 0;
    };
    side_state_t& of(line_side_t side) { return sides_[static_cast<int>(side)]; }
    const side_state_t& of(line_side_t side) const { return sides_[static_cast<int>(side)]; }
    void count_failure(line_side_t side);

    side_state_t sides_[2];
    int failed_checks_ = 0;
    bool lost_ = false;
};
