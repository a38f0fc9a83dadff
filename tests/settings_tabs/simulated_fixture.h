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
#include "support/sim_requests.h"

// The requests as one line of text, for readable comparisons.
using test_support::requests_text;
inline std::string text(const expected::requests_t& r) {
    return requests_text(r);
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

    // The requests that reached the simulator since the last look.
    expected::requests_t sent() { return test_support::take_sent(sim); }

    sim::controller_sim_t sim;
};
