// The simulator's pseudo-terminal opened the way the program opens a serial port, for the tests
// that talk to the simulator byte by byte.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "controller_sim/controller_sim.h"
#include "controller_sim/sim_core.h"

namespace sim {

// The device opened raw and non-blocking; -1 when it does not open.
inline int open_raw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return fd;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Reads until enough has arrived or the line stays quiet for quiet_ms; a generous bound keeps a
// slow test machine from failing the test.
template <typename Enough>
bytes_t receive_until(int fd, Enough enough, int quiet_ms = 2000) {
    bytes_t out;
    while (!enough(out)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quiet_ms) <= 0) break;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// Reads until `count` bytes arrived.
inline bytes_t receive(int fd, std::size_t count, int quiet_ms = 2000) {
    return receive_until(
        fd, [&](const bytes_t& got) { return got.size() >= count; }, quiet_ms);
}

// Reads until what arrived ends with `last`.
inline bytes_t receive_through(int fd, const bytes_t& last) {
    return receive_until(fd, [&](const bytes_t& got) {
        return got.size() >= last.size() && std::equal(last.rbegin(), last.rend(), got.rbegin());
    });
}

// Whether a reply passes its sum check: a controller reply sums its data bytes, an OBD interface
// reply its code and data bytes from the interface's seed.
inline bool check_passes(const bytes_t& reply, reply_side_t side) {
    if (reply.size() < 3) return false;
    const std::size_t check = reply.size() - 2;
    const std::uint8_t sum = side == reply_side_t::obd ? byte_sum(reply.data(), check, obd_seed)
                                                       : byte_sum(reply.data() + 1, check - 1);
    return sum == reply[check];
}

class SimPty : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(simulator.start({}, &error)) << error;
        fd = open_raw(simulator.device_path());
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
        simulator.stop();
    }

    void send(const request_t& r) { ASSERT_EQ(::write(fd, r.data(), r.size()), 6); }

    bytes_t receive(std::size_t count, int quiet_ms = 2000) {
        return sim::receive(fd, count, quiet_ms);
    }

    // One request and its reply. The reply is waited for as long as any other: one held back
    // by LANTERA_SIM_JITTER_MS must not be taken for the next request's.
    template <typename Request>
    bytes_t exchange(const Request& request, std::size_t reply_size) {
        EXPECT_EQ(::write(fd, request.data(), request.size()), ssize_t(request.size()));
        return receive(reply_size);
    }

    controller_sim_t simulator;
    int fd = -1;
};

}  // namespace sim
