#include "link/line_model.h"

#include <algorithm>

line_action_t line_model_t::before_request(time_point now, const std::string& request,
                                           std::uint8_t reply_code, line_caller_t caller) const {
    // The shadows this request would go out in: owed replies it could be taken for.
    bool same = false;
    bool foreign = false;
    time_point foreign_until{};
    time_point shadow_until{};
    for (const owed_t& o : owed_) {
        if (o.given_up_at <= now || o.code != reply_code) continue;
        shadow_until = std::max(shadow_until, o.given_up_at);
        if (o.request == request) {
            same = true;
        } else {
            foreign = true;
            foreign_until = std::max(foreign_until, o.given_up_at);
        }
    }
    // After a bad reply its rest may still come; the same request sent again takes its chance
    // (its own reply would be as bad), any other waits for the line to be quiet.
    const bool unquiet = quiet_after_ > now && request != request_;
    const time_point quiet_until = unquiet ? quiet_after_ : time_point{};

    auto wait = [](time_point until) { return line_action_t{line_action_t::wait_until, until}; };
    const line_action_t leave{line_action_t::leave_turn, {}};
    const line_action_t send{};
    switch (caller) {
        case line_caller_t::tick:
            // The rest of a bad reply cannot pass another reply's check: a turn does not wait for
            // quiet, or on a babbling line one kind of request would keep the line to itself.
            return foreign ? leave : send;
        case line_caller_t::deciding_tick:
            return same || foreign || quiet_after_ > now ? leave : send;
        case line_caller_t::command:
            if (!foreign && !unquiet) return send;
            return wait(std::max(foreign_until, quiet_until));
        case line_caller_t::item:
            // A retry waits for the late reply of the try before, so that a reply late once
            // costs one retry; a line that keeps failing is not waited for beyond the allowance.
            if (!same && !foreign && !unquiet) return send;
            if (waits_in_run_ >= waits_per_run) return send;
            return wait(std::max(shadow_until, quiet_until));
        case line_caller_t::confirmation:
            // A line that keeps failing is not waited for beyond the allowance either: the read
            // then goes out in the shadow and cannot confirm, so the item fails at read pace.
            if (!same && !foreign && quiet_after_ <= now) return send;
            if (waits_in_run_ >= waits_per_run) return send;
            return wait(std::max(shadow_until, quiet_after_));
    }
    return send;
}

void line_model_t::waited() {
    if (waits_in_run_ < waits_per_run) ++waits_in_run_;
}

void line_model_t::bytes_thrown_away(time_point now, std::size_t count) {
    if (count == 0) return;
    forget_given_up(now);
    ++strays_;
    // The line is not quiet; whatever else of it is still on its way must not start a read.
    quiet_after_ = std::max(quiet_after_, now + timing_.quiet_line);
    // The controller answers in order: the bytes are the oldest owed replies they can hold (a
    // reply too long for them was lost or is still on its way); one of varying length takes the
    // rest.
    for (auto it = owed_.begin(); it != owed_.end() && count > 0;) {
        if (it->size == 0) {
            owed_.erase(it);
            break;
        }
        if (it->size > count) {
            ++it;
            continue;
        }
        count -= it->size;
        it = owed_.erase(it);
    }
}

void line_model_t::request_sent(time_point now, const std::string& request, std::uint8_t reply_code,
                                std::size_t reply_size, line_caller_t caller) {
    forget_given_up(now);
    request_ = request;
    caller_ = caller;
    code_ = reply_code;
    size_ = reply_size;
    sent_at_ = now;
    shadow_ = false;
    window_shadow_ = false;
    same_shadow_ = false;
    foreign_shadow_ = false;
    for (const owed_t& o : owed_) {
        if (o.code != reply_code) continue;
        shadow_ = true;
        if (o.given_up_at > now) window_shadow_ = true;
        (o.request == request ? same_shadow_ : foreign_shadow_) = true;
    }
}

reply_verdict_t line_model_t::read_ended(time_point now, read_end_t how) {
    forget_given_up(now);
    const owed_t mine{request_, code_, size_, sent_at_ + timing_.late_reply,
                      sent_at_ + std::max(timing_.lost_reply_memory, timing_.late_reply)};
    switch (how) {
        case read_end_t::valid: {
            // Maybe an owed reply: then this request's own is owed in its place. To the same
            // request again (the live record polled on) the debt is as old as this request; to
            // another, it keeps the age of the reply that was lost first, so one lost reply
            // does not put every read after it in the shadow for good.
            if (shadow_) take_over_oldest(mine);
            // Late when a reply was still awaited, or when this very request's earlier reply may
            // be the one read. A reply only remembered as lost, of another request, leaves the
            // answer on time; its data still needs the reader's confirmation.
            if (window_shadow_ || same_shadow_) return reply_verdict_t::late;
            // An answer on time ends the run of failures.
            waits_in_run_ = 0;
            return reply_verdict_t::on_time;
        }
        case read_end_t::bad:
            quiet_after_ = std::max(quiet_after_, now + timing_.quiet_line);
            return reply_verdict_t::failed;
        case read_end_t::short_read:
            owed_.push_back(mine);
            return reply_verdict_t::failed;
    }
    return reply_verdict_t::failed;
}

std::size_t line_model_t::owed_reply_before(time_point now, std::uint8_t first_byte) const {
    if (first_byte == code_) return 0;
    for (const owed_t& o : owed_)
        if (o.forgotten_at > now && o.code == first_byte && o.size > 0) return o.size;
    return 0;
}

void line_model_t::stray_reply_taken(time_point now, std::uint8_t code) {
    forget_given_up(now);
    ++strays_;
    pay_oldest(code);
}

bool line_model_t::unsettled(time_point now) const {
    return owed(now) > 0 || quiet_after_ > now;
}

std::size_t line_model_t::owed(time_point now) const {
    return static_cast<std::size_t>(std::count_if(
        owed_.begin(), owed_.end(), [now](const owed_t& o) { return o.given_up_at > now; }));
}

void line_model_t::reset() {
    owed_.clear();
    quiet_after_ = {};
    waits_in_run_ = 0;
    request_.clear();
    shadow_ = false;
    window_shadow_ = false;
    same_shadow_ = false;
    foreign_shadow_ = false;
}

void line_model_t::forget_given_up(time_point now) {
    std::erase_if(owed_, [now](const owed_t& o) { return o.forgotten_at <= now; });
}

void line_model_t::take_over_oldest(const owed_t& mine) {
    const auto it = std::find_if(owed_.begin(), owed_.end(),
                                 [&mine](const owed_t& o) { return o.code == mine.code; });
    // Nothing left owed (a reply that came with it paid the last): the reply is this request's.
    if (it == owed_.end()) return;
    if (it->request == mine.request) {
        // The line may be answering late, each reply in a later read: this request's own is owed
        // from now on. Except for a confirming read where the lost replies are only remembered:
        // its value is checked by agreement, and the debt keeps its age, so that one reply the
        // controller dropped does not put every item read after it in a fresh late window.
        if (window_shadow_ || caller_ != line_caller_t::confirmation) {
            owed_.erase(it);
            owed_.push_back(mine);
        }
        return;
    }
    it->request = mine.request;
    it->size = mine.size;
}

void line_model_t::forget_owed(std::uint8_t code) {
    std::erase_if(owed_, [code](const owed_t& o) { return o.code == code; });
}

void line_model_t::pay_oldest(std::uint8_t code) {
    const auto it = std::find_if(owed_.begin(), owed_.end(),
                                 [code](const owed_t& o) { return o.code == code; });
    if (it != owed_.end()) owed_.erase(it);
}
