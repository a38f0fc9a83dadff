#include "link/line_model.h"

#include <algorithm>
#include <string_view>

namespace {

// The first bytes of every reply each side sends, and the last.
constexpr std::string_view controller_reply_codes = "VIdte";
constexpr std::string_view obd_reply_codes = "SR";
constexpr std::uint8_t controller_terminator = ';';
constexpr std::uint8_t obd_terminator = '%';

constexpr line_side_t both_sides[] = {line_side_t::controller, line_side_t::obd};

int index_of(line_side_t side) {
    return static_cast<int>(side);
}

line_side_t other(line_side_t side) {
    return side == line_side_t::controller ? line_side_t::obd : line_side_t::controller;
}

bool frame_byte_is(const std::string& frame, std::size_t i, std::uint8_t byte) {
    return static_cast<std::uint8_t>(frame[i]) == byte;
}

}  // namespace

bool line_model_t::starts_reply(line_side_t side, std::uint8_t byte) {
    const std::string_view codes =
        side == line_side_t::controller ? controller_reply_codes : obd_reply_codes;
    return codes.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::uint8_t line_model_t::reply_terminator(line_side_t side) {
    return side == line_side_t::controller ? controller_terminator : obd_terminator;
}

bool line_model_t::may_lie_in_barrier_reply(std::size_t passed, const std::uint8_t* frame,
                                            std::size_t n) const {
    if (passed == 0) return false;
    for (line_side_t side : both_sides) {
        if (!owes_only_its_barrier(side)) continue;
        const side_state_t& s = of(side);
        const std::size_t length = s.barrier.empty() ? s.barrier_length : s.barrier.size();
        // Not known how long its reply is: no frame behind noise can be told from one inside it.
        if (length < 2) return true;
        // A reply whose spoilt code byte was passed over k + 1 - length bytes before the frame
        // ends at the frame's byte k.
        for (std::size_t k = 0; k + 1 < length && k < n; ++k)
            if (frame[k] == reply_terminator(side) && passed + k + 1 >= length) return true;
    }
    return false;
}

bool line_model_t::starts_any_reply(std::uint8_t byte) {
    return starts_reply(line_side_t::controller, byte) || starts_reply(line_side_t::obd, byte);
}

bool line_model_t::starts_with(const std::uint8_t* bytes, std::size_t n, const std::string& frame) {
    if (frame.empty() || frame.size() > n) return false;
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (!frame_byte_is(frame, i, bytes[i])) return false;
    return true;
}

std::size_t line_model_t::find_last(const std::uint8_t* bytes, std::size_t n,
                                    const std::string& frame) {
    if (frame.empty() || frame.size() > n) return n;
    for (std::size_t at = n - frame.size() + 1; at-- > 0;) {
        if (starts_with(bytes + at, n - at, frame)) return at;
    }
    return n;
}

std::size_t line_model_t::whole_reply_at(const std::uint8_t* bytes, std::size_t n) const {
    std::size_t length = 0;
    for (line_side_t side : both_sides) {
        if (const reply_shape_t shape = of(side).shape) length = std::max(length, shape(bytes, n));
    }
    return length;
}

bool line_model_t::holds_spoilt_barrier_reply(line_side_t side, const std::uint8_t* bytes,
                                              std::size_t n) const {
    const std::string& frame = of(side).barrier;
    const std::size_t len = frame.size();
    if (len < 2) return false;
    for (std::size_t at = 0; at + 1 < n;) {
        // A whole reply is skipped, but one with the barrier's code and length: that can only be
        // the barrier's reply, come with other bytes.
        const std::size_t whole = whole_reply_at(bytes + at, n - at);
        if (whole > 0 && !(whole == len && frame_byte_is(frame, 0, bytes[at]))) {
            at += whole;
            continue;
        }
        if (frame_byte_is(frame, 0, bytes[at])) {
            if (frame_byte_is(frame, 1, bytes[at + 1])) return true;
            if (at + len <= n && frame_byte_is(frame, len - 1, bytes[at + len - 1])) return true;
        }
        ++at;
    }
    return false;
}

void line_model_t::set_barrier(line_side_t side, std::string frame, reply_shape_t shape,
                               bool tells_who) {
    side_state_t& s = of(side);
    s.barrier = std::move(frame);
    s.shape = shape;
    s.tells_who = tells_who;
    s.in_step = true;
    s.barrier_out = false;
    s.listens = 0;
    s.owes_data = false;
    another_controller_ = false;
    // An identification read whole and checked: the controller is the one that answered it.
    if (side == line_side_t::controller) knows_controller_ = true;
}

const std::string& line_model_t::barrier(line_side_t side) const {
    return of(side).barrier;
}

bool line_model_t::in_step(line_side_t side) const {
    return of(side).in_step;
}

std::size_t line_model_t::find_barrier_reply(line_side_t side, const std::uint8_t* bytes,
                                             std::size_t n) const {
    const side_state_t& s = of(side);
    if (!s.tells_who || !s.shape || s.barrier.empty()) return find_last(bytes, n, s.barrier);
    for (std::size_t at = n; at-- > 0;) {
        if (frame_byte_is(s.barrier, 0, bytes[at]) &&
            s.shape(bytes + at, n - at) == s.barrier.size())
            return at;
    }
    return n;
}

void line_model_t::find_barriers_out(const std::uint8_t* bytes, std::size_t n,
                                     std::size_t found_at[2]) const {
    for (line_side_t side : both_sides) {
        found_at[index_of(side)] = of(side).barrier_out ? find_barrier_reply(side, bytes, n) : n;
    }
}

void line_model_t::settle(const std::uint8_t* bytes, std::size_t n, const std::size_t found_at[2],
                          bool unasked) {
    for (line_side_t side : both_sides) {
        side_state_t& s = of(side);
        const std::size_t at = found_at[index_of(side)];
        std::size_t from = 0;
        if (at < n) {
            s.in_step = true;
            s.barrier_out = false;
            s.listens = 0;
            s.owes_data = false;
            from = at + s.barrier.size();
            // The reply tells who answers now: another controller's, when unlike the one known.
            std::string reply(bytes + at, bytes + from);
            if (reply != s.barrier) {
                another_controller_ = true;
                s.barrier = std::move(reply);
            }
            if (side == line_side_t::controller) knows_controller_ = true;
        } else if (!unasked || !s.may_owe) {
            // Asked nothing that may still come, the side has no reply among bytes unasked.
            continue;
        }
        // The other side's barrier reply, found among the same bytes, is that side's.
        const std::size_t other_at = found_at[index_of(other(side))];
        const std::size_t other_end = other_at < n ? other_at + of(other(side)).barrier.size() : n;
        for (std::size_t i = from; i < n; ++i) {
            if (i >= other_at && i < other_end) continue;
            if (starts_reply(side, bytes[i])) {
                s.in_step = false;
                s.owes_data = true;
                break;
            }
        }
    }
}

void line_model_t::take_in(const std::uint8_t* bytes, std::size_t n, bool unasked) {
    std::size_t found_at[2];
    find_barriers_out(bytes, n, found_at);
    settle(bytes, n, found_at, unasked);
}

void line_model_t::bytes_unasked(const std::uint8_t* bytes, std::size_t n) {
    take_in(bytes, n, true);
}

void line_model_t::failed_read_bytes(const std::uint8_t* bytes, std::size_t n) {
    take_in(bytes, n, false);
}

bool line_model_t::data_read_ended(line_side_t side, read_end_t how) {
    if (how == read_end_t::valid && of(side).in_step) {
        if (side == line_side_t::controller) failed_checks_ = 0;
        return true;
    }
    of(side).in_step = false;
    // Its reply may still come, late.
    of(side).owes_data = true;
    of(side).may_owe = true;
    if (side == line_side_t::controller) controller_silent();
    count_failure(side);
    return false;
}

bool line_model_t::barrier_reply_in(line_side_t side, const std::uint8_t* bytes, std::size_t n) {
    if (find_barrier_reply(side, bytes, n) == n) return false;
    // Looked for, so it is out, whoever sent it.
    of(side).barrier_out = true;
    bytes_unasked(bytes, n);
    return true;
}

void line_model_t::barrier_failed(line_side_t side) {
    of(side).in_step = false;
    if (side == line_side_t::controller) controller_silent();
    count_failure(side);
}

bool line_model_t::sends_barrier(line_side_t side) const {
    return !of(side).barrier_out || of(side).listens >= listens_before_new_barrier(side);
}

void line_model_t::barrier_sent(line_side_t side) {
    of(side).barrier_out = true;
    of(side).listens = 0;
    request_sent(side);
}

void line_model_t::request_sent(line_side_t side) {
    of(side).may_owe = true;
    of(side).asked_at = now_;
}

void line_model_t::read_waits_passed(long read_waits) {
    if (read_waits <= 0) return;
    now_ += read_waits;
    for (side_state_t& s : sides_) {
        // Every reply it owed has come by now, or never will; which of them came is settled by
        // what the reads took in meanwhile. Who answers is not settled by it: that takes an
        // identification.
        if (!s.may_owe || now_ - s.asked_at < reach_in_read_waits) continue;
        s.may_owe = false;
        s.in_step = true;
        s.barrier_out = false;
        s.listens = 0;
        s.owes_data = false;
    }
}

void line_model_t::listened(line_side_t side) {
    ++of(side).listens;
}

void line_model_t::count_failure(line_side_t side) {
    if (side == line_side_t::controller && failed_checks_ < count_limit) ++failed_checks_;
}

void line_model_t::clear_failed_checks() {
    failed_checks_ = 0;
    lost_ = false;
    another_controller_ = false;
}

void line_model_t::forget(line_side_t side) {
    // In step with no barrier out, every reply it began was read whole: it owes nothing more.
    if (of(side).in_step && !of(side).barrier_out) of(side) = {};
}

void line_model_t::reset() {
    sides_[0] = {};
    sides_[1] = {};
    controller_silent();
}

void line_model_t::closed() {
    closed_at_ = now_;
    controller_silent();
}

bool line_model_t::reopened() {
    const long closed_for = now_ - closed_at_;
    if (!may_still_owe(closed_for)) {
        reset();
        return false;
    }
    for (side_state_t& s : sides_) {
        if (s.barrier_out) s.listens += static_cast<int>(closed_for);
    }
    return true;
}
