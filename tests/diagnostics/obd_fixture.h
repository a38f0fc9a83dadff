// Unit tests of the OBD side run the program's real port against a scripted OBD interface on a
// pseudo-terminal, with the channel and the PID table set back to their start before each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "link/com_port.h"
#include "scripted_obd.h"
#include "support/line_timing.h"

using test_support::bytes_t;
using test_support::obd_fixed;
using test_support::obd_request_bytes;
using test_support::obd_status;
using test_support::obd_var;

constexpr std::uint32_t pid_bit(unsigned pid) {
    return 1u << pid;
}

class ObdTest : public ::testing::Test {
  protected:
    static constexpr int port = 9;

    void SetUp() override {
        interface =
            std::make_unique<test_support::scripted_controller_t>(port, test_support::obd_requests);
        ASSERT_TRUE(com_port().open(port));
        com_port().set_timing(test_support::generous_line_timing());
        // The interface answers through a controller, which answered its identification: the
        // stand-in plays only the interface.
        com_port().model().set_barrier(line_side_t::controller, "I\x83\x12\x95;");
    }
    void TearDown() override {
        com_port().close();
        com_port().set_timing({});
        interface.reset();
        test_support::forget_port(port);
    }

    // OBD access on, interface present, the link with the car found.
    static void link_found(std::uint32_t enabled = 0) {
        ObdChannel& channel = obd_channel();
        channel.interface_present = true;
        channel.on = true;
        channel.protocol = obd_can_500_11;
        channel.state = ObdState::found;
        channel.enabled_mask = enabled;
    }

    // The requests that arrived, after waiting for count of them.
    std::vector<bytes_t> sent(std::size_t count) const {
        return interface->wait_for_requests(count);
    }
    // The requests that arrived, after a moment for stragglers.
    std::vector<bytes_t> sent_so_far() const { return interface->wait_for_requests(1000, 50); }

    std::unique_ptr<test_support::scripted_controller_t> interface;
};
