/*
 * Checks the parameter image model: the start values of a fresh ParameterImage, what
 * reset_controller_model writes and what it leaves alone, the link state it clears, the hooks it
 * runs, and how the accessors decode stored words and map cells, including indexes out of range.
 * ImageModel pins the controller type to duro_default_type before each test. ImageModelOnTheLine
 * reuses the port fixture to show that a reset puts no request on the line.
 */
#include "link/parameter_image.h"

#include <gtest/gtest.h>

#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/live_data.h"
#include "link/model_hooks.h"
#include "link/parameter_accessors.h"
#include "link/units.h"
#include "link_fixture.h"
#include "support/failed_checks.h"
#include "support/program_state.h"

class ImageModel : public ::testing::Test {
  protected:
    void SetUp() override { controller_link().controller_type = duro_default_type; }
};

TEST_F(ImageModel, StartsWithTheProgramStartValues) {
    const ParameterImage image;
    for (auto v : image.param_words) EXPECT_EQ(v, 0);
    for (auto v : image.map2d) EXPECT_EQ(v, 115);
    for (auto v : image.map3d) EXPECT_EQ(v, 115);
    for (auto v : image.map_gas_values) EXPECT_EQ(v, 100);
    EXPECT_EQ(image.map_gas_points, (std::array<std::uint8_t, 5>{0, 15, 30, 40, 50}));
}

TEST_F(ImageModel, ResetGivesTheDefaultsTheViewsShow) {
    // Reset fills the maps so that they read as 15, places speed points 1000 to 6000 and time
    // points 1.5 to 18 ms, and stores word 60 of the car data as the complement of word 18: 0xFFFF
    // - 1101.
    reset_controller_model();
    EXPECT_NEAR(switch_to_petrol_pressure(), 1.15, 0.01);
    EXPECT_EQ(w(18), 1101);
    EXPECT_EQ(car_data().word(60), 0xFFFF - 1101);
    EXPECT_EQ(single_enrichment(), 15);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(map2d_value(i), 15);
        for (int c = 1; c <= 7; ++c) EXPECT_EQ(map3d_value(c, i), 15);
    }
    const double times[] = {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(rpm_point(i), 1000 * i) << i;
    for (int i = 1; i <= 11; ++i) EXPECT_NEAR(inj_time_point(i), times[i - 1], 0.01) << i;
    EXPECT_EQ(ignition_system_type(), 0);
    EXPECT_EQ(turbo_correction(), 0);
    EXPECT_EQ(switch_to_gas_temperature(), 0);
    EXPECT_EQ(w(14), 57344);  // 0 rpm as the controllers store it, not clamped
    EXPECT_EQ(switch_to_gas_rpm(), 450);
    EXPECT_EQ(switch_to_gas_delay(), 0);
    EXPECT_EQ(switch_to_petrol_delay(), 0);
    EXPECT_FALSE(coi_active());
    EXPECT_FALSE(isp_active());
    EXPECT_EQ(coi_injector_mask(), 0);
    EXPECT_EQ(lambda_probe1_type(), 0);
    EXPECT_EQ(lambda_probe2_type(), 0);
}

TEST_F(ImageModel, ResetKeepsWhatItDoesNotOwn) {
    // Every word starts at all ones, so each bit that reset clears stands out against the bits it
    // keeps.
    for (auto& v : parameter_image().param_words) v = 0xFFFF;
    parameter_image().extra_words.fill(0x1234);
    parameter_image().map_gas_values.fill(90);
    parameter_image().map_gas_points.fill(7);
    car_data().bytes.fill(0x41);
    reset_controller_model();
    // Word 22 keeps bits 0-3, 10 and 12; word 47 all but 1, 6, 13-15; word 54 all but 3-6, 8.
    EXPECT_EQ(w(22), 0x140F);
    EXPECT_EQ(w(47), 0x1FBD);
    EXPECT_EQ(w(54), 0xFE87);
    // These words keep all their bits. The extra words, gas map, gas points and car data are not
    // touched at all.
    for (int i : {0, 2, 3, 4, 6, 7, 8, 13, 30, 34, 41, 49, 50, 52, 57, 59, 60, 61, 63}) {
        EXPECT_EQ(w(i), 0xFFFF) << i;
    }
    for (auto v : parameter_image().extra_words) EXPECT_EQ(v, 0x1234);
    for (auto v : parameter_image().map_gas_values) EXPECT_EQ(v, 90);
    for (auto v : parameter_image().map_gas_points) EXPECT_EQ(v, 7);
    EXPECT_EQ(car_data().word(0), 0x4141);
    EXPECT_EQ(car_data().word(61), 0x4141);
}

TEST_F(ImageModel, ResetComputesTheTimeAxisWithTheReportedPrescaler) {
    // With word 22 reporting prescaler8, the first time point (index 6) is stored as
    // ms_to_ticks(1.5, true), while the last still reads back as 18 ms. The stored ticks follow
    // the prescaler, but the axis in milliseconds stays the same.
    w(22) = word22::prescaler8;
    reset_controller_model();
    EXPECT_EQ(parameter_image().axis_points[6], ms_to_ticks(1.5, true));
    EXPECT_NEAR(inj_time_point(11), 18, 0.01);
}

TEST_F(ImageModel, ResetClearsTheLinkStateAndRunsTheHooks) {
    // The static flag registers the hook once per process, so repeated runs of this test do not
    // stack hooks and the count rises by exactly one for each reset.
    static int hook_runs = 0;
    static bool connected_when_hooked = true;
    static bool hooked = false;
    if (!hooked) {
        add_model_reset_hook([] {
            ++hook_runs;
            connected_when_hooked = is_connected();
        });
        hooked = true;
    }
    const int runs_before = hook_runs;
    ControllerLink& link = controller_link();
    // Reset takes the controller type from default_type, so the pikar default must come back from
    // controller_type().
    link.default_type = pikar_default_type;
    link.connected = true;
    link.image_valid = true;
    // Seven failed checks are counted, so the reset must bring bad_reply_count back to 0.
    test_support::count_failed_checks(7);
    switch_to_auto(true);  // nobody listens: the port is closed
    set_injector_mask_changed(true);
    for (auto& v : live_data().words) v = 0xABCD;

    reset_controller_model();

    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(is_image_valid());
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_FALSE(auto_mode());
    EXPECT_FALSE(injector_mask_changed());
    EXPECT_EQ(current_error_word(), 0);
    EXPECT_EQ(history_error_word(), 0);
    // The error words are cleared while the other live words, such as words 0 and 3, keep 0xABCD.
    EXPECT_EQ(live_data().words[0], 0xABCDu);
    EXPECT_EQ(live_data().words[3], 0xABCDu);
    EXPECT_EQ(controller_type(), pikar_default_type);
    EXPECT_EQ(hook_runs, runs_before + 1);
    // The hook sees the link already disconnected, so hooks run after the link state is cleared.
    EXPECT_FALSE(connected_when_hooked);
}

class ImageModelOnTheLine : public LinkTest {};

TEST_F(ImageModelOnTheLine, ResetSendsNothing) {
    EXPECT_TRUE(requests_of([] { reset_controller_model(); }).empty());
}

TEST_F(ImageModel, GettersDecodeTheStoredWords) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<double()> get;
        double expected;
    } cases[] = {
        {"injector type from two words",
         [] {
             // Bits 4 to 7 of word 22 give the low part of the type (0x0030 gives type 3), and
             // 0x1000 in word 54 adds 16, which gives 17.
             w(22) = 0x0010;
             w(54) = 0x1000;
         },
         [] { return injector_type(); }, 17},
        {"reserve type from two words",
         [] {
             w(22) = 0x0200;
             w(54) = 0x4000;
         },
         [] { return reserve_glass_type(); }, 6},
        {"a signed temperature read from the controller", [] { w(5) = 0xFFFB; },
         [] { return switch_to_gas_temperature(); }, -5},
        {"a signed temperature a setter stored", [] { w(49) = -20; },
         [] { return switch_to_petrol_gas_min_temperature(); }, -20},
        {"holding current", [] { w(6) = 600; }, [] { return percentage_sustain(); }, 40},
        {"reserve threshold 1", [] { w(30) = 3750; }, [] { return reserve_threshold(1); }, 4.5},
        {"a reserve threshold that does not exist", [] { w(34) = 3750; },
         [] { return reserve_threshold(5); }, 0},
        {"buzzer on while its bit is clear", [] {}, [] { return buzzer(); }, 1},
        {"COI on while its bit is clear", [] { w(51) = 0x0200; }, [] { return coi_active(); }, 1},
        {"COI injector mask", [] { w(51) = 0x03A5; }, [] { return coi_injector_mask(); }, 0xA5},
        {"COI injector 6", [] { w(51) = 0x0020; }, [] { return coi_injector(6); }, 1},
        {"MF needs both bits", [] { w(54) = 0x0008; }, [] { return mf_active(); }, 0},
        {"correction limit without turbo", [] {}, [] { return map_correction_max(); }, 50},
        {"correction limit with turbo", [] { w(47) = 0x4000; }, [] { return map_correction_max(); },
         90},
        {"2D entry below the map", [] { parameter_image().map2d[0] = 120; },
         [] { return map2d_value(0); }, 20},
        {"2D entry above the map", [] { parameter_image().map2d[11] = 80; },
         [] { return map2d_value(20); }, -20},
        {"3D cell beyond the map", [] { parameter_image().map3d_cell(11, 6) = 140; },
         [] { return map3d_value(9, 15); }, 40},
        {"gas correction 0 reads as 1", [] { parameter_image().map_gas_values[0] = 110; },
         [] { return map_gas_value(0); }, 10},
        {"gas correction 7 reads as 6", [] { parameter_image().map_gas_values[5] = 95; },
         [] { return map_gas_value(7); }, -5},
        {"gas point 0", [] {}, [] { return map_gas_point(0); }, 0},
        {"gas point beyond the last", [] {}, [] { return map_gas_point(6); }, 60},
        {"idle correction of injector type 3", [] { w(22) = 0x0030; },
         [] { return injector_type_idle_corr(); }, 0.2},
        {"idle correction of a type without a row",
         [] {
             // Type 15 with 0x3000 in word 54 lands on a type that has no idle row, so the
             // correction reads 0.
             w(22) = 0x00F0;
             w(54) = 0x3000;
         },
         [] { return injector_type_idle_corr(); }, 0},
        {"nozzle window base 1", [] {}, [] { return nozzle_window_base(1); }, 7.5},
        {"nozzle window offset 0", [] {}, [] { return nozzle_window_offset(0); }, -1.1},
        {"nozzle window base 2 does not exist", [] {}, [] { return nozzle_window_base(2); }, 0},
        {"idle correction on neither family", [] { controller_link().controller_type = 0x45; },
         [] { return injector_type_idle_corr(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset program state and runs SetUp again, so words set by an
        // earlier case cannot leak into a later one.
        test_support::reset_program_state();
        SetUp();
        c.prepare();
        EXPECT_NEAR(c.get(), c.expected, 1e-6);
    }
}

// Stored map entries read as value minus 100 (120 gives 20, 80 gives -20), and indexes are clamped
// to the map: 2D to 1..12, 3D to its last cell, gas values to 1..6.
TEST_F(ImageModel, AxesContinueBeyondTheirLastPoint) {
    reset_controller_model();
    // Index 0 of either axis reads 0. Past the end, the time axis adds 10% once and then stays
    // flat, and the speed axis truncates 1.1 × 6000 = 6600.
    EXPECT_EQ(inj_time_point(0), 0);
    EXPECT_EQ(rpm_point(0), 0);
    EXPECT_FLOAT_EQ(inj_time_point(12), 1.1f * inj_time_point(11));
    EXPECT_EQ(inj_time_point(30), inj_time_point(12));
    EXPECT_EQ(rpm_point(7), static_cast<int>(1.1 * rpm_point(6)));
}

TEST_F(ImageModel, LambdaRangesFollowTheProbeType) {
    const struct {
        std::int32_t type;
        double low, high;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0.8, 1.6}, {3, 1.5, 4},  {4, 0, 5},
                 {5, 0, 1}, {6, 0, 5}, {7, 0, 1},     {65535, 0, 1}};
    for (const auto& c : cases) {
        // Word 55 holds probe 1's type, and unknown types such as 65535 fall back to 0 to 1. Word
        // 56 is type 4 (0 to 5), which probe 2 shows; index 7 gives the same 5.
        w(55) = c.type;
        w(56) = 4;
        EXPECT_NEAR(static_cast<double>(lambda_range_low(1)), c.low, 1e-9) << c.type;
        EXPECT_NEAR(static_cast<double>(lambda_range_high(1)), c.high, 1e-9) << c.type;
        EXPECT_EQ(lambda_range_high(2), 5);
        EXPECT_EQ(lambda_range_high(7), 5);
    }
}
