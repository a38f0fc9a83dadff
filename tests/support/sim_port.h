// The controller simulator on its pseudo-terminal, reached by the program's real serial code as
// COM<n> through LANTERA_COM<n>: the start and stop every test on the simulator shares.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "controller_sim/controller_sim.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "support/line_timing.h"
#include "support/port_device.h"

namespace test_support {

// Starts the simulator and makes it COM<port>; the program's port waits generously on it. Use
// under ASSERT_NO_FATAL_FAILURE.
inline void start_sim_on_port(sim::controller_sim_t& sim, int port) {
    std::string error;
    ASSERT_TRUE(sim.start({}, &error)) << error;
    publish_port(port, sim.device_path());
    com_port().set_timing(generous_line_timing());
}

// Opens COM<port> on the simulator and identifies the controller, as the program connects: the
// identification as read is what brings the line back in step. The simulator's log starts after
// it. Use under ASSERT_NO_FATAL_FAILURE.
inline void connect_to_sim(sim::controller_sim_t& sim, int port) {
    ASSERT_TRUE(com_port().open(port));
    ASSERT_EQ(identify_controller(), identify_known_family);
    ASSERT_TRUE(sim.wait_until_idle(5000));
    sim.clear_frames();
}

// Closes the program's port, stops the simulator and forgets COM<port>; the port waits as the
// program's does again.
inline void stop_sim_on_port(sim::controller_sim_t& sim, int port) {
    com_port().close();
    com_port().set_timing({});
    sim.stop();
    forget_port(port);
}

}  // namespace test_support
