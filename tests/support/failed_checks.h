// Sets the controller's count of failed checks, as that many failed reads would have.
#pragma once

#include "link/com_port.h"
#include "link/frames.h"

namespace test_support {

inline void count_failed_checks(int n) {
    reset_bad_reply_count();
    for (int i = 0; i < n; ++i) com_port().model().barrier_failed(line_side_t::controller);
}

}  // namespace test_support
