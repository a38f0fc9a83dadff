// Who may use the controller's line, and when: the one rule that the main loop's turns and every
// exchange with the controller ask.
//
// - An exchange of several requests that nothing may come between (the image read, a run of
//   writes, the identification of a port, a question asked between two steps of a run) holds the
//   line for as long as it runs. The main loop's turns leave the line alone meanwhile.
// - A turn of the main loop never waits on the line: a request that would have to wait for a
//   late reply leaves the turn, and a later turn sends it.
// - Whoever waits on the line lets the program take its events through one idle hook: the
//   window paints and its timers run, input waits until the exchange is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "link/line_model.h"

// Holds the line for a long exchange; holds nest. The port decides its waits for the holder's
// caller meanwhile (the image read reads items; everything else waits as a command).
class line_hold_t {
  public:
    explicit line_hold_t(line_caller_t caller = line_caller_t::command);
    ~line_hold_t();
    line_hold_t(const line_hold_t&) = delete;
    line_hold_t& operator=(const line_hold_t&) = delete;

  private:
    line_caller_t previous_;
};

// One turn of the main loop: its requests never wait. While a lost link is being decided, the
// turn also leaves the line while its own request's reply is owed.
class line_turn_t {
  public:
    line_turn_t();
    ~line_turn_t();
    line_turn_t(const line_turn_t&) = delete;
    line_turn_t& operator=(const line_turn_t&) = delete;

  private:
    line_caller_t previous_;
};

// Whether a turn of the main loop may use the line at all: nothing holds it and the port does
// not wait on it.
bool line_free_for_turn();
// Whether the line is free but for the given number of holds of the asker's own.
bool line_free_beyond(int own_holds);
// Whether a turn of the main loop is running and must leave its turn rather than send this
// request now (false outside a turn: everyone else waits as the line model says).
bool turn_leaves(const std::uint8_t* request, std::size_t n, std::uint8_t reply_code);
// Whether an exchange holds the line.
bool line_held();
// The caller the port decides its waits for.
line_caller_t current_line_caller();

// Lets the program take its events while an exchange runs or the port waits; set once by the
// program (tests may leave it empty). Not re-entered while it runs.
void set_line_idle_hook(std::function<void()> hook);
void line_idle();
