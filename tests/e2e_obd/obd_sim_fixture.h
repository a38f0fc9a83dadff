// End-to-end tests of the OBD side: the program's OBD code and its real serial port against the
// controller simulator on a pseudo-terminal, reached as a COM port through LANTERA_COM<n>.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "link/com_port.h"
#include "support/sim_port.h"

class ObdSimTest : public ::testing::Test {
  protected:
    static constexpr int port = 4;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
        ASSERT_NO_FATAL_FAILURE(test_support::connect_to_sim(sim, port));
    }
    void TearDown() override { test_support::stop_sim_on_port(sim, port); }

    // What the main frame does after every connect: query the interface, restart OBD access.
    static bool start_obd() {
        obd_reset();
        if (!obd_connect(true)) return false;
        set_obd_active(false);
        return set_obd_active(true);
    }

    // OBD turns until the condition holds; false when it still does not after max_turns.
    static bool turns_until(const std::function<bool()>& done, int max_turns = 20) {
        for (int turn = 0; turn < max_turns; ++turn) {
            if (done()) return true;
            obd_poll();
        }
        return done();
    }

    // The protocol search of the autodetection: from protocol 1 on, each protocol until the
    // interface finds the car or reports no link; the found protocol, or none.
    static ObdProtocol autodetect() {
        for (ObdProtocol p = next_obd_protocol(obd_no_protocol); p != obd_no_protocol;
             p = next_obd_protocol(p)) {
            set_obd_protocol(p);
            turns_until([] { return obd_state() != ObdState::searching; });
            if (obd_state() == ObdState::found) return p;
        }
        return obd_no_protocol;
    }

    // Connected with the car found on the simulator's default protocol.
    void connect_car() {
        ASSERT_TRUE(start_obd());
        ASSERT_NE(autodetect(), obd_no_protocol);
    }

    // The consumer's hand-over: wait for a new result of the PID, then take it.
    static bool new_result(unsigned pid, int max_turns = 20) {
        const bool arrived = turns_until([pid] { return !obd_pid_acknowledged(pid); }, max_turns);
        set_obd_pid_acknowledged(pid, true);
        return arrived;
    }

    // Waits briefly for the simulator's thread to have served what was sent.
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    sim::controller_sim_t sim;
};
