#include "link/line_use.h"

#include "link/com_port.h"
#include "link/frames.h"

namespace {

struct line_use_state_t {
    int holds = 0;
    line_caller_t caller = line_caller_t::command;
    std::function<void()> idle_hook;
    bool idling = false;
};

line_use_state_t& state() {
    static line_use_state_t s;
    return s;
}

}  // namespace

line_hold_t::line_hold_t(line_caller_t caller) : previous_(state().caller) {
    ++state().holds;
    state().caller = caller;
}

line_hold_t::~line_hold_t() {
    --state().holds;
    state().caller = previous_;
}

line_turn_t::line_turn_t() : previous_(state().caller) {
    state().caller = link_loss_deferred() ? line_caller_t::deciding_tick : line_caller_t::tick;
}

line_turn_t::~line_turn_t() {
    state().caller = previous_;
}

bool line_free_for_turn() {
    return line_free_beyond(0);
}

bool line_free_beyond(int own_holds) {
    return state().holds <= own_holds && !com_port().waiting() && !state().idling;
}

bool turn_leaves(const std::uint8_t* request, std::size_t n, std::uint8_t reply_code) {
    const line_caller_t caller = current_line_caller();
    if (caller != line_caller_t::tick && caller != line_caller_t::deciding_tick) return false;
    return !com_port().may_send_now(request, n, reply_code, caller);
}

bool line_held() {
    return state().holds > 0;
}

line_caller_t current_line_caller() {
    return state().caller;
}

void set_line_idle_hook(std::function<void()> hook) {
    state().idle_hook = std::move(hook);
}

void line_idle() {
    line_use_state_t& s = state();
    if (!s.idle_hook || s.idling) return;
    s.idling = true;
    s.idle_hook();
    s.idling = false;
}
