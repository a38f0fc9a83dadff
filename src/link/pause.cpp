/*
 * Carries out the protocol's pauses. link_sleep and plain_sleep first tell the listener, if one is
 * set, the length asked for, then sleep on the monotonic clock unless pauses are skipped. The
 * listener and the skip flag are function-local statics that every caller shares; only link_sleep
 * rounds up to the timer period.
 */
#include "link/pause.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace driver {

unsigned round_up_to_period(unsigned ms, unsigned period_ms) {
    // A period of 0 is taken as 1 so the division cannot divide by zero. With ms 5 and period 2,
    // that is 2 + 1 = 3 periods, or 6 ms.
    const unsigned period = std::max(period_ms, 1u);
    if (ms == 0) return ms;
    const unsigned long long periods = ms / period + (ms % period != 0 ? 1 : 0);
    // The product is formed in 64 bits and capped at the largest unsigned, so a request near the
    // top of the range cannot wrap to a short pause.
    return static_cast<unsigned>(std::min<unsigned long long>(periods * period, ~0u));
}

}  // namespace driver

namespace {

pause_listener_t& pause_listener() {
    static pause_listener_t listener;
    return listener;
}

bool& pauses_skipped() {
    static bool skipped = false;
    return skipped;
}

void sleep_for(unsigned ms) {
    if (pauses_skipped()) return;
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    // An absolute deadline on the monotonic clock: signals and clock changes cannot shorten it.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // An interrupted sleep resumes toward the same absolute deadline instead of starting the full
    // length over.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

void set_pauses_skipped(bool skipped) {
    pauses_skipped() = skipped;
}

void set_pause_listener(pause_listener_t listener) {
    pause_listener() = std::move(listener);
}

void plain_sleep(unsigned ms) {
    if (pause_listener()) pause_listener()(ms, false);
    sleep_for(ms);
}

void link_sleep(unsigned ms) {
    // The listener hears the length asked for, before rounding.
    if (pause_listener()) pause_listener()(ms, true);
    sleep_for(driver::round_up_to_period(ms));
}
