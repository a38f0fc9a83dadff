// The requests that reached the controller simulator, read back the way the request tables of
// the link's tests spell them: for tests that compare what the program put on the line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "controller_sim/controller_sim.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"

namespace test_support {

// A list of requests as one line ("code p1 p2 p3; ..."), so that a mismatch reads as a diff.
inline std::string requests_text(const expected::requests_t& r) {
    std::string s;
    for (const auto& q : r) {
        s += char(q[0]);
        for (std::size_t i = 1; i < q.size(); ++i) s += " " + std::to_string(q[i]);
        s += "; ";
    }
    return s;
}

// The requests that reached the simulator since the last look, as [code, p1, p2, p3]; the
// simulator forgets them. Writes are not answered, so an identification first makes sure the
// simulator has taken every request sent before it (that identification is left out).
inline expected::requests_t take_sent(sim::controller_sim_t& sim) {
    EXPECT_EQ(identify_controller(), identify_known_family);
    expected::requests_t out;
    for (const sim::frame_record_t& f : sim.frames())
        out.push_back(bytes_t(f.bytes.begin(), f.bytes.begin() + 4));
    sim.clear_frames();
    if (!out.empty() && out.back()[0] == 'I') out.pop_back();
    return out;
}

}  // namespace test_support
