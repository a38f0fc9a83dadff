// Pauses between the steps of the controller protocol. The controller's timing was tuned with
// pauses rounded up to a 2 ms timer period; the rounding is kept so every pause is as long as
// the controller has always seen it.
#pragma once

#include <functional>

namespace driver {

// The period, in milliseconds, that the protocol's pauses are rounded up to.
inline constexpr unsigned pause_period_ms = 2;

// The length a pause of ms milliseconds really takes: rounded up to a whole number of periods
// (a period of 0 counts as 1).
unsigned round_up_to_period(unsigned ms, unsigned period_ms = pause_period_ms);

}  // namespace driver

// The pause used between all steps of the protocol: never shorter than asked, rounded up to the
// timer period.
void link_sleep(unsigned ms);
// A pause of exactly ms milliseconds (at least), without the rounding.
void plain_sleep(unsigned ms);

// Hears of every pause before it starts: the milliseconds asked for and whether the pause is
// rounded to the timer period. Lets tests see the pause sequence of a protocol exchange without
// timing it; nothing listens in the program.
using pause_listener_t = std::function<void(unsigned ms, bool rounded)>;
void set_pause_listener(pause_listener_t listener);

// Lets tests that check what goes on the line, not when, run without waiting: every pause is
// still heard by the listener but takes no time. The program never skips a pause.
void set_pauses_skipped(bool skipped);
