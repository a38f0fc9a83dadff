// The program's OBD link brought up with the simulated car, for tests that need the car found.
#pragma once

#include <gtest/gtest.h>

#include "diagnostics/obd_channel.h"

namespace test_support {

// Connects the OBD channel through the controller on the line and polls until the car answers
// on CAN 500 11. Use under ASSERT_NO_FATAL_FAILURE.
inline void find_simulated_car() {
    obd_reset();
    ASSERT_TRUE(obd_connect(true));
    set_obd_active(false);
    set_obd_active(true);
    set_obd_protocol(obd_can_500_11);
    for (int turn = 0; turn < 20 && obd_state() != ObdState::found; ++turn) obd_poll();
    ASSERT_EQ(obd_state(), ObdState::found);
}

}  // namespace test_support
