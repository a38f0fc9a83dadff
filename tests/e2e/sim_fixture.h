// End-to-end tests run the program's link code and its real serial port against the controller
// simulator on a pseudo-terminal, reached as a COM port through LANTERA_COM<n>.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/car_data.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "support/sim_port.h"

class SimTest : public ::testing::Test {
  protected:
    static constexpr int port = 3;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port)); }
    void TearDown() override { test_support::stop_sim_on_port(sim, port); }

    // Connects the program's port to the simulator.
    void open_port() { ASSERT_NO_FATAL_FAILURE(test_support::connect_to_sim(sim, port)); }

    // The gap the main loop leaves between two polls.
    static void next_tick() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

    sim::controller_sim_t sim;
};
