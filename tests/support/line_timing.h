// The line's waits in tests. Tests of what crosses the line wait generously, so that a reply from
// a busy simulator still makes its read on a machine loaded on every core; only the tests about
// the waits themselves keep the program's own.
#pragma once

#include <chrono>
#include <thread>

#include "link/com_port.h"

namespace test_support {

inline line_timing_t generous_line_timing() {
    line_timing_t timing;
    // A healthy reply takes milliseconds, so the long wait costs nothing while all is well; it
    // is seconds because a loaded machine (or LANTERA_SIM_JITTER_MS) can hold a reply back for
    // hundreds of them, and a read that gives up on a reply still coming makes the program retry
    // and changes what a test sees. Tests that leave a request unanswered on purpose keep a
    // wait of their own.
    timing.read_wait = std::chrono::seconds(2);
    return timing;
}

// For tests of replies that come after the program's own read wait: that wait stays, and the
// window in which a late reply is still expected is wider than the program's. The simulator
// starts a reply's delay when its thread gets the request, which on a loaded machine can be long
// after the program sent it; 600 ms keeps a reply delayed by up to 200 ms inside the window even
// then. The port's own tests hold the program's window.
inline line_timing_t late_reply_line_timing() {
    line_timing_t timing;
    timing.late_reply = std::chrono::milliseconds(600);
    return timing;
}

// For tests of replies late by long_late_delay_ms: the read waits long enough that nothing but
// that delay makes a reply miss it (a busy machine or LANTERA_SIM_JITTER_MS holds replies back by
// a few hundred ms at most), and such a late reply is still expected.
constexpr int long_late_delay_ms = 1000;
inline line_timing_t long_late_line_timing() {
    line_timing_t timing;
    timing.read_wait = std::chrono::milliseconds(400);
    timing.late_reply = std::chrono::milliseconds(2500);
    return timing;
}

// For a line silenced on purpose: nothing more will come, so nothing is waited for after a read.
inline line_timing_t silent_line_timing() {
    line_timing_t timing;
    timing.late_reply = std::chrono::milliseconds(0);
    timing.quiet_line = std::chrono::milliseconds(0);
    return timing;
}

// The main loop's ticks come 100 ms apart, and a tick leaves the line alone while a late reply to
// a failed request may still come. Tests that call the tick back to back wait for that window
// to close first, as the timer would have (bounded: the window never lasts a second).
inline void wait_until_no_late_reply_is_due() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (com_port().unsettled() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace test_support
