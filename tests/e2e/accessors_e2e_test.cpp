/*
 * End-to-end tests of the parameter setters and live-data getters against the simulated
 * controller. Before each test the fixture skips protocol pauses, opens the port, identifies a
 * known family, marks the link connected, reads the whole image and then clears the frame log.
 * Each setter test waits through settle for a given number of frames, then checks the simulator's
 * working words, map cells and permanent store. The live-data test scripts raw live words and
 * checks the decoded values.
 */
#include <gtest/gtest.h>

#include "link/image_transfer.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "link/pause.h"
#include "link/units.h"
#include "sim_fixture.h"

// A setter changes the controller at once: after the read that follows a connection, each
// change must show in the simulator's working values and its permanent store.
class AccessorsE2E : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        // Pauses are skipped before any traffic, so both the connection read and the setters'
        // writes run without the protocol's waits; TearDown turns them back on.
        set_pauses_skipped(true);
        open_port();
        ASSERT_EQ(identify_controller(), identify_known_family);
        set_connected(true);
        ASSERT_EQ(read_controller_parameters({}).status, image_read_status_t::complete);
        // Cleared after the image read, so settle and frames().size() count only the test's own
        // requests.
        sim.clear_frames();
    }
    void TearDown() override {
        set_pauses_skipped(false);
        SimTest::TearDown();
    }
    // Waits up to 2000 ms for at least frames logged frames; a failed ASSERT_TRUE here returns
    // only from this helper, so the test still runs its checks after a timeout.
    void settle(std::size_t frames) { ASSERT_TRUE(sim.wait_for_frames(frames, 2000)); }
};

TEST_F(AccessorsE2E, AnInjectorTypeLoadsItsDefaultsIntoTheController) {
    set_injector_type(3);
    settle(6 * 3);  // the maximum time may already hold 35 ms
    // Bits 4 to 7 of word 22 hold the injector type that was set, here 3.
    EXPECT_EQ((sim.param(22) >> 4) & 0x0F, 3);
    EXPECT_EQ(sim.param(54) & 0x3000, 0);
    EXPECT_EQ(sim.param(2), ms_to_ticks(2.3));
    EXPECT_EQ(sim.param(7), ms_to_ticks(4.2));
    EXPECT_EQ(sim.param(6), 38 * 15);
    EXPECT_EQ(sim.param(13), ms_to_ticks(1.5));
    EXPECT_EQ(sim.param(8), ms_to_ticks(35.0));
    // The working value must also have reached the permanent store; the << i names the word that
    // differs.
    for (int i : {22, 54, 2, 7, 6, 13}) EXPECT_EQ(sim.stored_param(i), sim.param(i)) << i;
}

TEST_F(AccessorsE2E, SwitchingTheTurboOffClampsTheMapsInTheController) {
    set_turbo(true);
    set_map3d_value(3, 5, 80);
    set_map2d_value(2, 70);
    set_single_enrichment(60);
    settle(4 * 3);
    sim.clear_frames();

    set_turbo(false);
    // Word 47, the single value, one 2D entry and one 3D cell.
    settle(4 * 3);
    // Bit 14 of word 47 cleared is the turbo switched off; each clamped value must read back as
    // 150 in both the working map and its stored slot.
    EXPECT_EQ(sim.param(47) & 0x4000, 0);
    EXPECT_EQ(sim.param(12), 100);
    EXPECT_EQ(sim.param(1), 150);
    EXPECT_EQ(sim.map2d(1), 150);
    EXPECT_EQ(sim.table_slot(1), 150);
    EXPECT_EQ(sim.map3d(4, 2), 150);
    // The 3D cell sits in the high byte of its word slot, hence the 0xFF00 mask and 150 << 8.
    EXPECT_EQ(sim.word_slot(map3d_word_slot(2, 4)) & 0xFF00, 150 << 8);
    // Twelve frames, matching the 4 * 3 waited for: no request beyond the four clamped items went
    // out.
    EXPECT_EQ(sim.frames().size(), 12u);
}

TEST_F(AccessorsE2E, AnIgnitionTypeChangeKeepsTheSpeedsTheControllerUses) {
    // The gas speed is taken before the type change, so word 14 can be checked as that same speed
    // re-encoded for ignition type 1.
    const std::uint16_t gas_rpm = switch_to_gas_rpm();
    set_ignition_system_type(1);
    settle(3 + 6 * 3 + 3 * 3);
    EXPECT_EQ(sim.param(21), 1);
    EXPECT_EQ(sim.param(14), rpm_to_ticks(gas_rpm, 1, true));
    EXPECT_EQ(sim.axis(0), parameter_image().axis_points[0]);
    EXPECT_EQ(sim.word_slot(0), parameter_image().axis_points[0]);
    EXPECT_NEAR(rpm_point(1), 1000, 50);
}

TEST_F(AccessorsE2E, DecodeAScriptedLiveRecord) {
    parameter_image().param_words[30] = 3750;  // reserve thresholds 4.5, 4.08, 3.72, 2.64 V
    parameter_image().param_words[31] = 3400;
    parameter_image().param_words[32] = 3100;
    parameter_image().param_words[33] = 2200;
    parameter_image().param_words[22] &= ~0x0400;
    sim.set_live_word(15, 1);                               // on gas
    sim.set_live_word(3, 0x0004);                           // gas injector 3 switched off
    sim.set_live_word(18, rpm_to_ticks(2500));              // engine speed
    sim.set_live_word(13, bar_to_counts(1.05));             // gas pressure
    sim.set_live_word(16, static_cast<std::uint16_t>(-5));  // gas temperature
    sim.set_live_word(17, 70);                              // reducer temperature
    sim.set_live_word(11, 369);                             // lambda 1: 0.45 V
    sim.set_live_word(14, 2500);                            // reserve sensor 3.0 V
    sim.set_live_word(31, ms_to_ticks(3.2));                // petrol time, cylinder 1
    sim.set_live_word(25, ms_to_ticks(4.0));                // gas time, cylinder 1
    sim.set_live_word(23, ms_to_ticks(4.1));                // gas time, cylinder 3
    sim.set_live_word(9, 0x0010);                           // current error
    // A single live poll decodes every scripted word, using the thresholds set in the image above.
    ASSERT_TRUE(read_live_data());

    EXPECT_TRUE(on_gas());
    EXPECT_EQ(rpm(), 2500);
    EXPECT_NEAR(static_cast<double>(gas_pressure()), 1.05, 0.002);
    EXPECT_EQ(gas_temperature(), -5);
    EXPECT_EQ(reducer_temperature(), 70);
    EXPECT_NEAR(static_cast<double>(lambda_voltage(1)), 0.45, 0.001);
    EXPECT_NEAR(injection_time(1, true), 3.2, 0.005);
    EXPECT_NEAR(injection_time(1, false), 4.0, 0.005);
    EXPECT_EQ(injector_state(3), 0);
    // Injector 3 is switched off by bit 2 of word 3, so its gas time reads zero even though word
    // 23 scripts 4.1 ms for it.
    EXPECT_EQ(injection_time(3, false), 0);
    EXPECT_EQ(reserve_level(), 4);
    EXPECT_EQ(current_error_word(), 0x0010);
    EXPECT_EQ(inj_time_cell(), 4);  // above 1.5, 2 and 3 ms
    EXPECT_EQ(rpm_cell(), 3);
    EXPECT_EQ(map_gas_cell(), 1);
}
