// Pauses between the steps of the controller protocol. The controller's timing was tuned with
// pauses rounded up to a 2 ms timer period; the rounding is kept so every pause is as long as
// the controller has always seen it.
#pragma once

#include <functional>

namespace driver {

// Holds the timer period that pauses are rounded up to. There is no system timer resolution
// to request here; only the period's bookkeeping and its rounding remain.
class mmtimer_t {
  public:
    static constexpr unsigned no_period = ~0u;
    static constexpr unsigned min_period = 1;
    static constexpr unsigned max_period = 1000000;

    mmtimer_t(bool enabled = true, unsigned period_ms = 2);
    ~mmtimer_t() { set_enabled(false); }

    unsigned period() const { return period_; }
    // Takes p clamped to the supported range; returns the period in force.
    unsigned set_period(unsigned p);
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);

    // The length a pause of ms milliseconds really takes: rounded up to a whole number of
    // periods while enabled, unchanged otherwise.
    unsigned round_up(unsigned ms) const;

  private:
    bool enabled_ = false;
    unsigned period_ = no_period;
};

// The program's one timer holder (enabled, 2 ms).
mmtimer_t& mmtimer();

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
