// Who may use the controller's line, and when: the one rule that the main loop's turns and every
// exchange with the controller ask.
//
// - An exchange of several requests that nothing may come between (the image read, a run of
//   writes, the identification of a port, a question asked between two steps of a run) holds the
//   line for as long as it runs. The main loop's turns leave the line alone meanwhile.
// - A turn of the main loop sends a side's barrier when that side is out of step and, once its
//   reply is in, its own request; after a read in it failed (a barrier's too), the rest of the
//   turn is left to a later one, so at most one wait per turn runs out.
// - A long exchange lets the program take its events through one idle hook between its steps:
//   the window paints and its timers run, input waits until the exchange is over. The exchange
//   stays the line's only user meanwhile: a request or a command started by one of those events
//   (a posted command, an accessibility action) is refused, and starts no exchange inside it.
#pragma once

#include <functional>

// Holds the line for a long exchange; holds nest.
class line_hold_t {
  public:
    line_hold_t();
    ~line_hold_t();
    line_hold_t(const line_hold_t&) = delete;
    line_hold_t& operator=(const line_hold_t&) = delete;
};

// One turn of the main loop.
class line_turn_t {
  public:
    line_turn_t();
    ~line_turn_t();
    line_turn_t(const line_turn_t&) = delete;
    line_turn_t& operator=(const line_turn_t&) = delete;
    // Whether a request of this turn was left.
    bool left() const;

  private:
    bool in_turn_before_;
    unsigned failed_reads_at_start_;
    bool left_before_;
};

// Whether a turn of the main loop may use the line at all: nothing holds it and the program is
// not taking its events inside an exchange.
bool line_free_for_turn();
// Whether the line is free but for the given number of holds of the asker's own.
bool line_free_beyond(int own_holds);
// Whether a turn of the main loop is running and must leave its turn rather than send its next
// request: a read in it has failed (false outside a turn).
bool turn_leaves();

// Lets the program take its events while an exchange runs; set once by the program (tests may
// leave it empty). Not re-entered while it runs.
void set_line_idle_hook(std::function<void()> hook);
void line_idle();

// Marks, while it lives, the events an exchange lets through other than by line_idle (a question
// it asks the installer half way); nests.
class line_events_t {
  public:
    line_events_t();
    ~line_events_t();
    line_events_t(const line_events_t&) = delete;
    line_events_t& operator=(const line_events_t&) = delete;

  private:
    bool before_;
};
// Whether the program is taking its events inside an exchange: nothing started by them may use
// the line.
bool line_taking_events();
