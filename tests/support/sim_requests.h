// The requests that reached the controller simulator, read back the way the request tables of
// the link's tests spell them: for tests that compare what the program put on the line.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "controller_sim/controller_sim.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"
#include "link/frames.h"
#include "support/line_timing.h"

namespace test_support {

// A list of requests as one line ("code p1 p2 p3; ..."), so that a mismatch reads as a diff.
inline std::string requests_text(const expected::requests_t& r) {
    std::string s;
    for (const auto& q : r) {
        s += char(q[0]);
        for (std::size_t i = 1; i < q.size(); ++i) {
            s += ' ';
            s += std::to_string(q[i]);
        }
        s += "; ";
    }
    return s;
}

// Every request the program has sent so far, once the simulator has taken them all. Writes are
// not answered, so an identification marked as the test's own goes out after them and the
// simulator, which logs requests in the order they come, is waited on until it has logged that
// one too. The wait is for the request, not for its reply: how fast the reply comes decides
// nothing (the reply is still taken off the line). The marker is left out.
inline std::vector<sim::frame_record_t> synced_frames(const sim::controller_sim_t& sim) {
    const request_frame_t marker = make_request('I', 0x5A, 0xA5, 0x5A);
    auto is_marker = [&](const sim::frame_record_t& f) {
        return std::equal(marker.begin(), marker.end(), f.bytes.begin(), f.bytes.end());
    };
    constexpr std::size_t reply_size = 5;
    // With the program's port closed the marker goes through a descriptor of the test's own.
    const int fd = com_port().is_open()
                       ? -1
                       : ::open(sim.device_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
        EXPECT_EQ(::write(fd, marker.data(), marker.size()), ssize_t(marker.size()));
    else
        EXPECT_TRUE(com_port().write(marker.data(), marker.size()));
    std::vector<sim::frame_record_t> frames = sim.frames();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::none_of(frames.begin(), frames.end(), is_marker) &&
           std::chrono::steady_clock::now() < until) {
        sim.wait_for_frames(frames.size() + 1, 100);
        frames = sim.frames();
    }
    const auto at = std::find_if(frames.begin(), frames.end(), is_marker);
    EXPECT_TRUE(at != frames.end()) << "the simulator never logged the marker";
    if (at != frames.end()) frames.erase(at);
    if (fd >= 0) {
        std::size_t got = 0;
        while (got < reply_size && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 100);
            std::uint8_t reply[16];
            const ssize_t n = ::read(fd, reply, sizeof reply);
            if (n > 0) got += std::size_t(n);
        }
        ::close(fd);
    } else {
        const line_timing_t timing = com_port().timing();
        com_port().set_timing(generous_line_timing());
        EXPECT_TRUE(com_port().read(reply_size));
        com_port().set_timing(timing);
    }
    return frames;
}

// The requests that reached the simulator since the last look, as [code, p1, p2, p3]; the
// simulator forgets them.
inline expected::requests_t take_sent(sim::controller_sim_t& sim) {
    expected::requests_t out;
    for (const sim::frame_record_t& f : synced_frames(sim))
        out.push_back(bytes_t(f.bytes.begin(), f.bytes.begin() + 4));
    sim.clear_frames();
    return out;
}

}  // namespace test_support
