/*
 * End-to-end tests of connecting to the controller and identifying its family through the
 * simulator. connect_controller opens the given port, identifies the controller and reports
 * port_opened, the identification result and connected. A table of families drives one loop that
 * resets the link state and closes the port between cases. The other tests cover giving up after
 * three identifications, a late first reply, reconnecting on an open port, and a port number with
 * no device behind it.
 */
#include <gtest/gtest.h>

#include "link/frames.h"
#include "link/items.h"
#include "link/parameter_image.h"
#include "sim_fixture.h"

namespace {

// One row per controller type: the identification expected for it, the family flags and the
// injector count it must yield.
struct family_case_t {
    const char* name;
    std::uint8_t type;
    identify_result_t result;
    bool duro, pikar;
    int injectors;
};

// The type 0x45 matches neither family, so it must come back unknown, with no family flag and four
// injectors.
const family_case_t families[] = {
    {"Duro", sim::type_duro, identify_known_family, true, false, 8},
    {"Pikar", sim::type_pikar, identify_known_family, false, true, 4},
    {"unknown", 0x45, identify_unknown_family, false, false, 4},
};

}  // namespace

class IdentificationE2E : public SimTest {};

TEST_F(IdentificationE2E, IdentifiesEachFamily) {
    for (const auto& f : families) {
        SCOPED_TRACE(f.name);
        // Resets the link state so each case starts unidentified, whatever the previous family
        // left behind.
        controller_link() = ControllerLink{};
        sim.set_identity(f.type, 0x12);
        const connect_result_t result = connect_controller(port);
        EXPECT_TRUE(result.port_opened);
        EXPECT_EQ(result.identification, f.result);
        // Only a known family counts as connected; an unknown one still has its type and version
        // recorded.
        EXPECT_EQ(result.connected, f.result == identify_known_family);
        EXPECT_EQ(controller_type(), f.type);
        EXPECT_EQ(controller_version(), 0x12);
        EXPECT_EQ(is_duro_family(), f.duro);
        EXPECT_EQ(is_pikar_family(), f.pikar);
        EXPECT_EQ(injector_count(), f.injectors);
        // Closed so the next case's connect opens the port afresh.
        com_port().close();
    }
}

TEST_F(IdentificationE2E, GivesUpOnAnUnknownFamilyAfterThreeAttempts) {
    sim.set_identity(0x45, 1);
    const connect_result_t result = connect_controller(port);
    EXPECT_EQ(result.identification, identify_unknown_family);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
    EXPECT_EQ(bad_reply_count(), 0);
    // Three frames, one identification per attempt, and nothing else sent once it gives up; an
    // unknown family leaves the bad-reply count at zero.
    EXPECT_EQ(sim.frames().size(), 3u);
}

// Three identifications of its own, each listened for until its reply can no longer come.
TEST_F(IdentificationE2E, GivesUpOnASilentControllerAfterThreeAttempts) {
    com_port().set_timing(line_timing_t{});  // nothing answers: the program's own wait will do
    // Three unanswered replies, one for each attempt, so every identification goes silent.
    sim.inject({sim::fault_kind_t::no_reply, 3});
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.port_opened);
    EXPECT_EQ(result.identification, identify_no_reply);
    EXPECT_FALSE(com_port().is_open());
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_EQ(sim.frames().size(), 3u);
}

TEST_F(IdentificationE2E, ConnectsWhenTheFirstIdentificationsReplyComesLate) {
    com_port().set_timing(test_support::long_late_line_timing());
    // The first reply comes 600 ms late, within the long late timing, so that single reply still
    // completes the connection.
    sim.inject({sim::fault_kind_t::delay, 1, 600});
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.connected);
    ASSERT_TRUE(sim.wait_until_idle(5000));
    // A single frame shows that no second identification went out while the first reply was late.
    EXPECT_EQ(sim.frames().size(), 1u);
    // Nothing else is owed: the next read is its own request's.
    sim.set_param(7, 0x1234);
    EXPECT_TRUE(read_param(7));
    EXPECT_EQ(parameter_image().param_words[7], 0x1234);
}

TEST_F(IdentificationE2E, ReconnectingToTheOpenPortReopensIt) {
    ASSERT_TRUE(connect_controller(port).connected);
    ASSERT_TRUE(connect_controller(port).connected);
    EXPECT_TRUE(com_port().is_open());
}

TEST_F(IdentificationE2E, APortWithNoDeviceFailsAndKeepsThePreviousPortNumber) {
    ASSERT_TRUE(connect_controller(port).connected);
    // Port 7 is published with a device path that does not exist, so opening it fails and
    // port_number keeps the port used before.
    test_support::publish_port(7, "/nonexistent/lantera-serial");
    EXPECT_FALSE(com_port().open(7));
    EXPECT_FALSE(com_port().is_open());
    EXPECT_EQ(com_port().port_number(), port);
    const connect_result_t result = connect_controller(7);
    EXPECT_FALSE(result.port_opened);
    EXPECT_EQ(com_port().port_number(), port);
    // Unpublishes port 7 so later tests see no such port.
    test_support::forget_port(7);
}
