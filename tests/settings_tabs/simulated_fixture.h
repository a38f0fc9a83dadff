// The settings tabs on the real serial code against the controller simulator: a window
// connected to a simulated controller, and what reached the line since the last look.
#pragma once

#include <string>

#include "controller_sim/controller_sim.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"
#include "link/image_transfer.h"
#include "parameters_fixture.h"
#include "support/sim_port.h"

// The requests as one line of text, for readable comparisons.
inline std::string text(const expected::requests_t& r) {
    std::string s;
    for (const auto& q : r) {
        s += char(q[0]);
        for (std::size_t i = 1; i < q.size(); ++i) s += " " + std::to_string(q[i]);
        s += "; ";
    }
    return s;
}

class SimulatedTabs : public ParametersTest {
  protected:
    static constexpr int port = 6;

    void SetUp() override {
        ParametersTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    }
    void TearDown() override {
        form.reset();
        test_support::stop_sim_on_port(sim, port);
        ParametersTest::TearDown();
    }

    // Reads the controller's image and lets every view show it, as a connection does.
    void read_image() {
        ASSERT_EQ(read_controller_parameters({}).status, image_read_status_t::complete);
        form->RaiseChanges(ChangeImageRead);
        form->RefreshPanels();
    }

    // A window connected to a controller that holds the factory settings of its family.
    void connect_window(std::uint8_t type, const char* family) {
        const std::string file =
            std::string(LANTERA_SOURCE_DIR) + "/data/wzorcowy_" + family + ".ecu";
        std::string error;
        ASSERT_TRUE(sim.load_image_file(file, &error)) << error;
        sim.set_identity(type, 18);
        make_window({"lantera", family});
        language(form->MenuEnglish);
        ASSERT_TRUE(com_port().open(port));
        ASSERT_EQ(identify_controller(), identify_known_family);
        set_connected(true);
        read_image();
        sent();
    }

    // The requests that reached the simulator since the last look, as [code, p1, p2, p3]. Writes
    // are not answered, so an identification first makes sure the simulator has taken every
    // request sent before it (that identification is left out).
    expected::requests_t sent() {
        EXPECT_EQ(identify_controller(), identify_known_family);
        expected::requests_t out;
        for (const sim::frame_record_t& f : sim.frames())
            out.push_back(test_support::bytes_t(f.bytes.begin(), f.bytes.begin() + 4));
        sim.clear_frames();
        if (!out.empty() && out.back()[0] == 'I') out.pop_back();
        return out;
    }

    sim::controller_sim_t sim;
};
