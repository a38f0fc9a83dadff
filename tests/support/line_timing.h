// The line's waits in tests. Tests of what crosses the line wait generously, so that a reply from
// a busy simulator still makes its read on a machine loaded on every core; only the tests about
// the waits themselves keep the program's own.
#pragma once

#include <chrono>

#include "link/com_port.h"

namespace test_support {

inline line_timing_t generous_line_timing() {
    line_timing_t timing;
    // A healthy reply takes milliseconds, so the long wait costs nothing while all is well; it
    // is seconds because a loaded machine (or LANTERA_SIM_JITTER_MS) can hold a reply back for
    // hundreds of them, and a read that gives up on a reply still coming makes the program bring
    // the line back in step and retry, which changes what a test sees. Tests that leave a request
    // unanswered on purpose keep a wait of their own.
    timing.read_wait = std::chrono::seconds(2);
    return timing;
}

// For tests of replies late by long_late_delay_ms: the read waits long enough that nothing but
// that delay makes a reply miss it (a busy machine or LANTERA_SIM_JITTER_MS holds replies back by
// a few hundred ms at most).
constexpr int long_late_delay_ms = 1000;
inline line_timing_t long_late_line_timing() {
    line_timing_t timing;
    timing.read_wait = std::chrono::milliseconds(400);
    return timing;
}

}  // namespace test_support
