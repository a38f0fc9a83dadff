/*
 * Keeps one shared record, reached only through state(), that counts the line's holds, marks when
 * events are being taken inside an exchange, and tracks the running turn of the main loop.
 * line_turn_t and line_events_t save the fields they change when built and restore them when
 * destroyed, so both nest.
 */
#include "link/line_use.h"

#include "link/com_port.h"

namespace {

struct line_use_state_t {
    int holds = 0;
    std::function<void()> idle_hook;
    bool idling = false;
    // The running turn: the port's failed reads when it began, and whether it left a request.
    bool in_turn = false;
    unsigned turn_failed_reads = 0;
    bool turn_left = false;
};

line_use_state_t& state() {
    static line_use_state_t s;
    return s;
}

}  // namespace

line_hold_t::line_hold_t() {
    ++state().holds;
}

line_hold_t::~line_hold_t() {
    --state().holds;
}

line_turn_t::line_turn_t()
    : in_turn_before_(state().in_turn),
      failed_reads_at_start_(state().turn_failed_reads),
      left_before_(state().turn_left) {
    state().in_turn = true;
    state().turn_failed_reads = com_port().failed_reads();
    state().turn_left = false;
}

line_turn_t::~line_turn_t() {
    state().in_turn = in_turn_before_;
    state().turn_failed_reads = failed_reads_at_start_;
    state().turn_left = left_before_;
}

bool line_turn_t::left() const {
    return state().turn_left;
}

bool line_free_for_turn() {
    return line_free_beyond(0);
}

bool line_free_beyond(int own_holds) {
    // own_holds lets an exchange that already holds the line see it as free: with holds at 1 and
    // own_holds 1 it is free unless events are being taken.
    return state().holds <= own_holds && !state().idling;
}

bool turn_leaves() {
    line_use_state_t& s = state();
    if (!s.in_turn) return false;
    // Any failed read since the turn began, a barrier's included, changes the count, and turn_left
    // stays set until the turn ends.
    const bool leaves = com_port().failed_reads() != s.turn_failed_reads;
    if (leaves) s.turn_left = true;
    return leaves;
}

void set_line_idle_hook(std::function<void()> hook) {
    state().idle_hook = std::move(hook);
}

void line_idle() {
    line_use_state_t& s = state();
    if (!s.idle_hook || s.idling) return;
    // Sets idling for the hook's run, so the line counts as busy and a nested line_idle returns at
    // once.
    const line_events_t events;
    s.idle_hook();
}

line_events_t::line_events_t() : before_(state().idling) {
    state().idling = true;
}

line_events_t::~line_events_t() {
    state().idling = before_;
}

bool line_taking_events() {
    return state().idling;
}
