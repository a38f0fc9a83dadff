// Whether the line is in step with each side that answers on it, and whether the controller's
// link is lost: one model without I/O, told what happened on the line.
//
// The controller answers its requests one after another, in the order they came, and so does the
// OBD interface inside it; a reply carries no request number. That order is what this model
// rests on. After a read that ended short or bad, or bytes that may hold a reply no read asked
// for, nobody can tell which request the next bytes of that side answer: the side is out of step.
// It comes back in step only through its barrier: a request whose reply no data request shares
// and whose bytes are known (the controller's identification as read at connect, the OBD
// interface's answer to its query as read when it was found), read by looking for that whole
// frame and dropping everything before it. Once the barrier's reply is in, nothing asked before
// it can still come.
//
// Only one barrier of a side is out at a time, whoever sent it (a read's retry, the connect, the
// port search): barrier replies are all alike, so two out could not be told apart, and a data
// request sent after the reply of the older one would meet whatever was asked between them. So
// after a barrier whose reply did not come in its read, the next attempts listen for that reply
// without sending; a new barrier goes out only when that reply came spoilt, or after so many
// listens that it is taken as lost. Its reply counts as found wherever it turns up: in a read of
// either side, in a barrier's read, or among bytes thrown away before a request.
//
// Bytes that can start no reply of either side (none of them is a reply code: noise, a trailer
// behind a reply) put nothing out of step, wherever they land: queued before a request, behind a
// reply, or in a read ahead of its reply, where the read passes over them while both sides are
// in step. A side in step owes no reply but the one to the request just sent, since every reply
// it began before was read whole, so such bytes cannot be part of an earlier reply of its; and
// every reply still to come begins with its code, which such bytes do not hold. With both sides
// in step, then, what a read finds after them holds no byte of another request's reply. A reply
// whose code byte was spoilt into such a byte is this request's own, so passing over it brings in
// no other reply either: the read starts at a later byte of it that holds a code, if any, and
// the frame it takes runs past the reply's end; that frame must pass the whole check (code, sum,
// terminator) at the wrong place, or the read fails and the side goes out of step, as it would
// have with the spoilt byte read. While a side is out of step, the other's read passes over
// nothing: a reply it still owes, with its code byte spoilt, must not be read from within. One
// side out of step is known to the byte, though: one that owes nothing but the reply to a barrier
// it was sent while in step (the interface's query at connect, which a controller with no
// interface never answers). That reply's length and terminator are known, so a frame taken past
// noise can be told from one taken from within it, spoilt in its code byte: only there does the
// side's terminator stand in the frame where the barrier reply would end, behind a byte passed
// over. Such a read fails; any other passes over noise as with both sides in step.
//
// The line's state belongs to the device, not to one opening of the port: a controller that fell
// behind still answers what was asked before the port was closed. Closing the port and opening
// the same device again keeps it: the read waits that passed meanwhile are listens that heard
// nothing, and the bytes that came meanwhile are taken in as bytes no read asked for. So a reply
// owed across a reopen is found or dropped as it would have been had the port stayed open, and
// one barrier of a side stays out at a time. Once the closed time covers the longest listens'
// reach, whatever was owed has come and gone unheard, so the line starts afresh, as on a device
// opened for the first time (which may be another controller: nothing of the old one is kept).
//
// A side owes replies only to what it was asked. Once its last request is older than the longest
// listens' reach and nothing went to it since, every reply it owed has come or never will: it is in
// step, with no barrier out, and bytes no read asked for cannot hold a reply of its (a side never
// asked, an OBD interface that never answered its query, one switched off or found absent). The
// only time the model knows is the read waits that passed, which the port tells it before each
// decision; when a side stops owing is decided here, from that count.
//
// Owing is not knowing. What a side owes decides which bytes may hold its replies and whether a
// barrier may go out; who the controller is decides whether anything but an identification may go
// to it. Only an identification answered since the controller side was last silent tells that: a
// read of the controller that heard nothing or nothing valid, a failed barrier and every close of
// the port end it, and a side that came back in step by owing nothing is not known by that. Until
// an identification is answered nothing else goes out, the OBD interface's requests included (it
// answers through the controller): a poll carries no identity, so a controller plugged in during a
// silence would otherwise be polled, read and written under the old one's name. What no frame can
// show is a far end that changes between two answered requests with no failed read between them
// (inside one poll's tenth of a second); no cable is moved that fast.
//
// The controller's identification is answered by nothing else, so a whole identification reply
// that passes its check is the reply of the identification out, whoever sends it: a reply unlike
// the one known tells of another controller on the line (another family, type or version). It
// brings the line in step all the same; a connect takes that controller as the one found, while a
// connected program holds another controller's image and ends the link.
//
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

// The length of the whole reply of a side that starts at bytes[0] and passes its check; 0 when
// the bytes start none.
using reply_shape_t = std::size_t (*)(const std::uint8_t* bytes, std::size_t n);

class line_model_t {
  public:
    // This many failed checks in a row mean the controller is gone.
    static constexpr int failed_checks_for_lost_link = 40;
    // The count stops here, so a silent controller stays visible.
    static constexpr int count_limit = 255;
    // Read waits listened for a side's barrier reply before it is taken as lost and a new one
    // sent. The controller's cover the second a controller that fell behind is late by, with a
    // tenth to spare (18 of the program's 61 ms waits), so that a late line never has two
    // barriers out: an identification sent once they have passed cannot meet the reply of the
    // one before. The OBD interface's link survives only ten failed checks, so a lost barrier
    // of its must cost fewer.
    static constexpr int controller_listens = 18;
    static constexpr int obd_listens = 2;
    static constexpr int listens_before_new_barrier(line_side_t side) {
        return side == line_side_t::controller ? controller_listens : obd_listens;
    }

    // The side's barrier reply, exactly as it was read (empty: none known), and how the side's
    // replies are framed, so that a whole one is never taken for a spoilt barrier reply.
    // tells_who: every whole reply with the barrier's code and length is a barrier reply, the
    // known one or another's (the controller's identification); otherwise only the known one is.
    // Taking a barrier reply as the one known ends the news of another controller on the line.
    void set_barrier(line_side_t side, std::string frame, reply_shape_t shape = nullptr,
                     bool tells_who = false);
    const std::string& barrier(line_side_t side) const;
    bool in_step(line_side_t side) const;

    // Bytes came that no read asked for. A side's barrier reply among them, while that barrier
    // is out, is found (its last whole copy): the side is in step from there on. Then bytes that
    // may hold replies of a side (by the first byte of its replies) put it out of step: for a
    // side whose barrier reply was found, those after it. Bytes that start no reply of either
    // side change nothing.
    void bytes_unasked(const std::uint8_t* bytes, std::size_t n);
    // The bytes of a read that failed: they are nobody's reply, but the reply of a barrier out
    // may be among them, and counts as found there as among unasked bytes.
    void failed_read_bytes(const std::uint8_t* bytes, std::size_t n);
    // A data read of the side ended; whether it holds its request's reply.
    bool data_read_ended(line_side_t side, read_end_t how);
    // Looks for the side's barrier reply, whole, in bytes that came after its barrier went out
    // (the last copy when a burst of them came: the replies to barriers sent before, held back).
    // Found, the side is in step from there on and the bytes count as unasked: those before it
    // that may hold the other side's replies put that side out of step, unless that side's
    // barrier reply is among them too. False when it is not there.
    bool barrier_reply_in(line_side_t side, const std::uint8_t* bytes, std::size_t n);
    // Whether the side's barrier reply came spoilt among the bytes: cut short after its first
    // two bytes, or whole with its first and last bytes in place but others changed. It is
    // looked for only where a reply may start, never inside a whole reply of either side (one of
    // the barrier's own shape excepted: that is the barrier reply, changed).
    bool holds_spoilt_barrier_reply(line_side_t side, const std::uint8_t* bytes,
                                    std::size_t n) const;
    // The side's barrier did not come back (or the side has none to send): a failed check.
    void barrier_failed(line_side_t side);
    // Whether the side's next attempt sends a new barrier, rather than listening for the reply
    // of the one out.
    bool sends_barrier(line_side_t side) const;
    // The side's barrier was sent, or its reply listened for once more.
    void barrier_sent(line_side_t side);
    void listened(line_side_t side);
    // The barrier's reply came spoilt: it cannot come again, so the next attempt sends a new
    // barrier.
    void barrier_spoilt(line_side_t side) { of(side).barrier_out = false; }
    // Whether a barrier of the side is out with its reply not yet found.
    bool barrier_out(line_side_t side) const { return of(side).barrier_out; }
    // Whether the side's last attempt listened for the barrier out rather than sending one.
    bool listening(line_side_t side) const { return barrier_out(side) && of(side).listens > 0; }

    // The controller's failed checks in a row.
    int failed_checks() const { return failed_checks_; }
    // The controller's link is lost: forty failed checks, given up by lose_link, or another
    // controller answered on the line.
    bool link_lost() const {
        return lost_ || another_controller_ || failed_checks_ >= failed_checks_for_lost_link;
    }
    // A barrier reply unlike the one known was found: another controller is on the line, and
    // nothing of the image held for the one before may be written to it.
    bool another_controller() const { return another_controller_; }
    // The line is gone for a reason no read can see (a request that could not be written).
    void lose_link() { lost_ = true; }
    // A new controller or a connection given up: the count starts again.
    void clear_failed_checks();

    // A request that expects a reply went to the side (a barrier's is told by barrier_sent).
    void request_sent(line_side_t side);
    // This many read waits passed since the port last told the model. A side whose last request
    // is the reach (reach_in_read_waits) old, with nothing sent to it since, owes nothing from
    // then on: it is in step, with no barrier out. A side never asked owes nothing.
    void read_waits_passed(long read_waits);
    // Whether the side may still owe a reply.
    bool may_owe(line_side_t side) const { return of(side).may_owe; }

    // Who the controller is, known from an identification answered since the controller side was
    // last silent: until then nothing but identifications may go to the controller.
    bool knows_controller() const { return knows_controller_; }

    // Whether the byte can start a reply of the side; of either side.
    static bool starts_reply(line_side_t side, std::uint8_t byte);
    static bool starts_any_reply(std::uint8_t byte);
    // Whether a read may pass over bytes ahead of its reply that can start no reply: while each
    // side is in step or owes nothing but the reply to a barrier sent to it in step.
    bool passes_over_noise() const {
        return passes_over_noise_of(line_side_t::controller) &&
               passes_over_noise_of(line_side_t::obd);
    }
    // The length of the reply to the side's barrier out, for a barrier whose reply is not known
    // yet (the first one sent).
    void expect_barrier_reply_length(line_side_t side, std::size_t length) {
        of(side).barrier_length = length;
    }
    // Whether a frame of n bytes taken behind `passed` bytes passed over may lie inside the
    // barrier reply a side still owes, its code byte spoilt into one of the bytes passed over:
    // the side's terminator stands in the frame where that reply would end.
    bool may_lie_in_barrier_reply(std::size_t passed, const std::uint8_t* frame,
                                  std::size_t n) const;
    // The last byte of every reply of the side.
    static std::uint8_t reply_terminator(line_side_t side);
    // Where the last whole copy of frame starts in [bytes, bytes + n); n when there is none.
    static std::size_t find_last(const std::uint8_t* bytes, std::size_t n,
                                 const std::string& frame);
    // Whether [bytes, bytes + n) begins with the whole frame.
    static bool starts_with(const std::uint8_t* bytes, std::size_t n, const std::string& frame);

    // The OBD interface was switched off or forgotten: its barrier is no longer known. A side that
    // still owes a reply (out of step, or its barrier out) keeps what it knows, so that the reply
    // is still found or dropped when it comes.
    void forget(line_side_t side);
    // A device opened afresh: nothing was sent on it, and no barrier is known.
    void reset();
    // The port was closed: who is on the line is no longer known.
    void closed();
    // The port was opened again on the same device, the read waits meanwhile told: each is a
    // listen that heard nothing. Once they cover the longest listens' reach, whatever was owed
    // came while nobody listened, and the line starts afresh; false then.
    bool reopened();
    // The most read waits a reply may still come after its request: the controller's listens.
    static constexpr long reach_in_read_waits = controller_listens;
    // Whether a line closed for this many read waits may still be owed a reply.
    static constexpr bool may_still_owe(long read_waits_closed) {
        return read_waits_closed < reach_in_read_waits;
    }

  private:
    struct side_state_t {
        bool in_step = true;
        std::string barrier;
        reply_shape_t shape = nullptr;
        bool barrier_out = false;
        int listens = 0;
        bool tells_who = false;
        // Something asked of the side may still come; cleared once the reach passed.
        bool may_owe = false;
        // When the side was last asked, in the read waits the model was told.
        long asked_at = 0;
        // A reply of a data request, or bytes nobody asked for, may still be on their way: the
        // side owes more than its barrier's reply.
        bool owes_data = false;
        // The length of its barrier's reply, when no reply is known yet.
        std::size_t barrier_length = 0;
    };
    bool owes_only_its_barrier(line_side_t side) const {
        const side_state_t& s = of(side);
        return !s.in_step && s.barrier_out && !s.owes_data;
    }
    bool passes_over_noise_of(line_side_t side) const {
        return in_step(side) || owes_only_its_barrier(side);
    }
    side_state_t& of(line_side_t side) { return sides_[static_cast<int>(side)]; }
    const side_state_t& of(line_side_t side) const { return sides_[static_cast<int>(side)]; }
    void count_failure(line_side_t side);
    // What bytes that came mean for each side. found_at: where a side's barrier reply lies among
    // them (n: not there). Sides whose barrier reply is not among them are judged only when the
    // bytes came unasked.
    void settle(const std::uint8_t* bytes, std::size_t n, const std::size_t found_at[2],
                bool unasked);
    void take_in(const std::uint8_t* bytes, std::size_t n, bool unasked);
    // Where the reply of each side's barrier out lies among the bytes (n: not there).
    void find_barriers_out(const std::uint8_t* bytes, std::size_t n, std::size_t found_at[2]) const;
    // Where the last whole barrier reply of the side starts (n: none): the known one, or for a
    // barrier that tells who answers, any whole reply of its code and length.
    std::size_t find_barrier_reply(line_side_t side, const std::uint8_t* bytes,
                                   std::size_t n) const;
    // The length of a whole reply of either side that starts at bytes[0]; 0 when none does.
    std::size_t whole_reply_at(const std::uint8_t* bytes, std::size_t n) const;

    // Who is on the line ends with a silence.
    void controller_silent() { knows_controller_ = false; }

    side_state_t sides_[2];
    // The read waits told so far, and where the port was closed among them.
    long now_ = 0;
    long closed_at_ = 0;
    bool knows_controller_ = false;
    int failed_checks_ = 0;
    bool lost_ = false;
    bool another_controller_ = false;
};
