#include "link/line_model.h"

#include <algorithm>
#include <string_view>

namespace {

// The first bytes of every reply each side sends.
constexpr std::string_view controller_reply_codes = "VIdte";
constexpr std::string_view obd_reply_codes = "SR";

bool may_hold_replies_of(line_side_t side, const std::uint8_t* bytes, std::size_t n) {
    return std::any_of(bytes, bytes + n,
                       [side](std::uint8_t b) { return line_model_t::starts_reply(side, b); });
}

line_side_t other(line_side_t side) {
    return side == line_side_t::controller ? line_side_t::obd : line_side_t::controller;
}

}  // namespace

bool line_model_t::starts_reply(line_side_t side, std::uint8_t byte) {
    const std::string_view codes =
        side == line_side_t::controller ? controller_reply_codes : obd_reply_codes;
    return codes.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::size_t line_model_t::find_last(const std::uint8_t* bytes, std::size_t n,
                                    const std::string& frame) {
    if (frame.empty() || frame.size() > n) return n;
    for (std::size_t at = n - frame.size() + 1; at-- > 0;) {
        if (std::equal(frame.begin(), frame.end(), bytes + at,
                       [](char f, std::uint8_t b) { return static_cast<std::uint8_t>(f) == b; }))
            return at;
    }
    return n;
}

bool line_model_t::holds_spoilt_copy(const std::uint8_t* bytes, std::size_t n,
                                     const std::string& frame) {
    const std::size_t len = frame.size();
    if (len < 2) return false;
    const auto byte = [&frame](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
    for (std::size_t at = 0; at + 1 < n; ++at) {
        if (bytes[at] != byte(0)) continue;
        if (bytes[at + 1] == byte(1)) return true;
        if (at + len <= n && bytes[at + len - 1] == byte(len - 1)) return true;
    }
    return false;
}

void line_model_t::set_barrier(line_side_t side, std::string frame) {
    of(side).barrier = std::move(frame);
    of(side).in_step = true;
    of(side).barrier_out = false;
    of(side).listens = 0;
}

const std::string& line_model_t::barrier(line_side_t side) const {
    return of(side).barrier;
}

bool line_model_t::in_step(line_side_t side) const {
    return of(side).in_step;
}

void line_model_t::bytes_unasked(const std::uint8_t* bytes, std::size_t n, line_side_t asked_last) {
    if (n == 0) return;
    bool any = false;
    for (line_side_t side : {line_side_t::controller, line_side_t::obd}) {
        if (!may_hold_replies_of(side, bytes, n)) continue;
        of(side).in_step = false;
        any = true;
    }
    if (!any) of(asked_last).in_step = false;
}

bool line_model_t::data_read_ended(line_side_t side, read_end_t how) {
    if (how == read_end_t::valid && of(side).in_step) {
        if (side == line_side_t::controller) failed_checks_ = 0;
        return true;
    }
    of(side).in_step = false;
    count_failure(side);
    return false;
}

void line_model_t::barrier_found(line_side_t side, const std::uint8_t* dropped, std::size_t n) {
    of(side).in_step = true;
    of(side).barrier_out = false;
    of(side).listens = 0;
    if (may_hold_replies_of(other(side), dropped, n)) of(other(side)).in_step = false;
}

bool line_model_t::barrier_reply_in(line_side_t side, const std::uint8_t* bytes, std::size_t n,
                                    line_side_t asked_last) {
    const std::string& frame = of(side).barrier;
    const std::size_t at = find_last(bytes, n, frame);
    if (at == n) return false;
    barrier_found(side, bytes, at);
    const std::size_t after = at + frame.size();
    bytes_unasked(bytes + after, n - after, asked_last);
    return true;
}

void line_model_t::barrier_failed(line_side_t side) {
    of(side).in_step = false;
    count_failure(side);
}

bool line_model_t::sends_barrier(line_side_t side) const {
    return !of(side).barrier_out || of(side).listens >= listens_before_new_barrier(side);
}

void line_model_t::barrier_sent(line_side_t side) {
    of(side).barrier_out = true;
    of(side).listens = 0;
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
}

void line_model_t::forget(line_side_t side) {
    of(side) = {};
}

void line_model_t::reset() {
    forget(line_side_t::controller);
    forget(line_side_t::obd);
}
