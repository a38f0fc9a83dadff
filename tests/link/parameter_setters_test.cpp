/*
 * Checks that each parameter setter sends exactly the write requests its change calls for, and
 * nothing when the stored word would not change. Each case seeds state in prepare, runs the setter
 * in set, and builds the expected request list in requests. check resets the parameter image, car
 * data and controller type before every case, so no case sees words left by an earlier one. It
 * then compares what requests_of captures with the expected list. The last test checks that
 * changing the ignition type rewrites the speed words and axis points so that the speeds they show
 * stay the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "expected_requests.h"
#include "link/parameter_accessors.h"
#include "link/units.h"
#include "link_fixture.h"

using namespace expected;

namespace {

// One row of a setter table; requests runs only after prepare, so it can read words or defaults
// that prepare put in place.
struct setter_case_t {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> set;
    std::function<requests_t()> requests;  // evaluated after prepare
};

// Milliseconds to controller ticks through ms_to_ticks with false as its second argument, so
// expected words come from the conversion rather than from fixed tick counts.
int T(double ms) {
    return ms_to_ticks(ms, false);
}

// Scales a voltage by the constant and truncates toward zero; for example volts(4.78) is
// 3983.33..., which becomes 3983.
int volts(double v) {
    return static_cast<int>(v * 833.3333333333334);
}

}  // namespace

// Setters write at once; the pauses between the requests are covered by the write procedures'
// own tests, so these run without them.
class ParameterSetters : public LinkTest {
  protected:
    // Pauses are skipped after the base setup, and the Duro default type is chosen so that cases
    // without their own prepare run on the Duro family.
    void SetUp() override {
        LinkTest::SetUp();
        set_pauses_skipped(true);
        controller_link().controller_type = duro_default_type;
    }
    // The skip flag is cleared before the base teardown, so it does not carry over into other
    // suites.
    void TearDown() override {
        set_pauses_skipped(false);
        LinkTest::TearDown();
    }

    // SCOPED_TRACE adds the case name to every failure inside this call.
    void check(const setter_case_t& c) {
        SCOPED_TRACE(c.name);
        // All shared state is reset here rather than in SetUp, because several cases run inside
        // one test body.
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        controller_link().controller_type = duro_default_type;
        // prepare runs before requests is called, so the expected list is built from the seeded
        // words.
        c.prepare();
        const requests_t expected = c.requests();
        // requests_of runs the setter and is given the expected count; an empty expected list
        // means the setter must send nothing.
        EXPECT_EQ(requests_of(c.set, expected.size()), expected);
    }
};

TEST_F(ParameterSetters, WriteExactlyTheWordsTheyChange) {
    // Traced examples: 38 fifteenths becomes 38 * 15 = 570; -5 °C is written in 16-bit two's
    // complement as 0xFFFB, and -20 °C as 0xFFEC; CNG adds 0x8000 to word 47 and keeps 0x0008; a
    // switch-over time of 3 turns 0x3008 into 0x3038; the autoadaptation pressure goes to car word
    // 60 as 0xFFFF minus its counts.
    const setter_case_t cases[] = {
        {"a new injection time", [] {}, [] { set_min_injection_open(2.8); },
         [] { return param(2, T(2.8)); }},
        {"the injection time already shown", [] { w(2) = 645; },
         [] { set_min_injection_open(min_injection_open()); }, [] { return requests_t{}; }},
        {"any change of an exact setting", [] { w(8) = T(35); },
         [] { set_max_injection_time(max_injection_time() + 0.001); },
         [] { return param(8, T(max_injection_time() + 0.001)); }},
        {"holding current in fifteenths", [] {}, [] { set_percentage_sustain(38); },
         [] { return param(6, 570); }},
        {"a negative idle correction", [] {}, [] { set_idle_inj_time_corr(-0.5); },
         [] { return param(3, T(-0.5)); }},
        {"a switch-to-gas speed", [] {}, [] { set_switch_to_gas_rpm(1500); },
         [] { return param(14, rpm_to_ticks(1500, 0, true)); }},
        {"a switch-to-gas speed within its 50 rpm step",
         [] { w(14) = rpm_to_ticks(1500, 0, true); }, [] { set_switch_to_gas_rpm(1500); },
         [] { return requests_t{}; }},
        {"a temperature below zero", [] {}, [] { set_switch_to_gas_temperature(-5); },
         [] { return param(5, 0xFFFB); }},
        {"the minimum gas temperature", [] {},
         [] { set_switch_to_petrol_gas_min_temperature(-20); }, [] { return param(49, 0xFFEC); }},
        {"a pressure within 0.02 bar", [] { w(18) = 1101; },
         [] { set_switch_to_petrol_pressure(switch_to_petrol_pressure() + 0.015); },
         [] { return requests_t{}; }},
        {"a pressure beyond 0.02 bar", [] { w(18) = 1101; },
         [] { set_switch_to_petrol_pressure(1.5); }, [] { return param(18, bar_to_counts(1.5)); }},
        {"a bit setter with the stored value", [] {}, [] { set_red_underpressure(false); },
         [] { return requests_t{}; }},
        {"the buzzer off sets its bit", [] {}, [] { set_buzzer(false); },
         [] { return param(47, 0x0010); }},
        {"CNG", [] { w(47) = 0x0008; }, [] { set_gas_kind(1); }, [] { return param(47, 0x8008); }},
        {"the correction kind", [] { w(47) = 0x4002; }, [] { set_mixt_enrichment_corr_kind(1); },
         [] { return param(47, 0x4006); }},
        {"the cylinder switch-over time", [] { w(54) = 0x3008; },
         [] { set_cylinder_switch_time(3); }, [] { return param(54, 0x3038); }},
        {"a lambda probe type", [] {}, [] { set_lambda_probe1_type(4); },
         [] { return param(55, 4); }},
        {"the filter on sets both of its bits", [] {}, [] { set_mf_active(true); },
         [] { return param(54, 0x0008) + param(47, 0x0020); }},
        {"one injector of the correction per injector", [] { w(51) = 0x0300; },
         [] { set_coi_injector(3, true); }, [] { return param(51, 0x0304); }},
        {"ISP off zeroes its time", [] { w(50) = T(1.0); }, [] { set_isp_active(false); },
         [] { return param(51, 0x0200) + param(50, 0); }},
        {"COI off zeroes its value", [] { w(52) = T(0.5); }, [] { set_coi_active(false); },
         [] { return param(51, 0x0100) + param(52, 0); }},
        {"heating level 2 sets its time and impulse", [] {}, [] { set_injectors_heating_level(2); },
         [] { return param(57, 2) + param(42, 140) + param(43, T(2)); }},
        {"heating level 5 leaves time and impulse", [] {}, [] { set_injectors_heating_level(5); },
         [] { return param(57, 5); }},
        {"the autoadaptation pressure goes to the car data", [] {},
         [] { set_autoadapt_pressure(1.2); },
         [] { return car_word(60, 0xFFFF - bar_to_counts(1.2)); }},
    };
    // Every case goes through check, which clears the image, car data and controller type before
    // it runs.
    for (const auto& c : cases) check(c);
}

// The injector type sits in bits 4 to 7 of word 22 and the reserve type in bits 8 and 9. Higher
// bits of each go into word 54. Types with a row for the current family also load that row's
// default words.
TEST_F(ParameterSetters, LoadTheDefaultsOfTheChosenType) {
    // Type 17 is 0x11: its low nibble 1 gives 0x0010 in word 22, and 17 >> 4 = 1 gives 0x1000 in
    // word 54. Reserve type 9 gives 9 & 3 = 1, so 0x0100, and 9 >> 2 = 2, so 0x8000.
    const setter_case_t cases[] = {
        {"injector type 1, the installer's own", [] {}, [] { set_injector_type(1); },
         [] { return param(22, 0x0010) + param(54, 0); }},
        {"injector type 3 on the Duro family", [] {}, [] { set_injector_type(3); },
         [] {
             // Defaults of Duro type 3, written after the type words: open time, word 7, holding
             // current 570 (38 fifteenths), word 13 and the 35 ms word 8.
             return param(22, 0x0030) + param(54, 0) + param(2, T(2.3)) + param(7, T(4.2)) +
                    param(6, 570) + param(13, T(1.5)) + param(8, T(35));
         }},
        {"injector type 17 keeps its high bits in word 54", [] {}, [] { set_injector_type(17); },
         [] { return param(22, 0x0010) + param(54, 0x1000); }},
        {"injector type 7, which the Duro family lacks", [] {}, [] { set_injector_type(7); },
         [] { return param(22, 0x0070) + param(54, 0); }},
        {"injector type 7 on the Pikar family",
         [] { controller_link().controller_type = pikar_default_type; },
         [] { set_injector_type(7); },
         [] {
             // The Pikar row for type 7 differs from the Duro row of type 3 in open time, word 7,
             // holding current 525 (35 fifteenths) and word 13. Word 8 stays at 35 ms.
             return param(22, 0x0070) + param(54, 0) + param(2, T(1.9)) + param(7, T(4.5)) +
                    param(6, 525) + param(13, T(0.6)) + param(8, T(35));
         }},
        {"an injector type on a controller of neither family",
         [] { controller_link().controller_type = 0x45; }, [] { set_injector_type(2); },
         [] { return param(22, 0x0020) + param(54, 0) + param(8, T(35)); }},
        {"reserve type 6 on the Duro family", [] {}, [] { set_reserve_glass_type(6); },
         [] {
             // Reserve type 6 is 0b110: 6 & 3 = 2 gives 0x0200 in word 22, and 6 >> 2 = 1 gives
             // 0x4000 in word 54. The four level thresholds follow.
             return param(22, 0x0200) + param(54, 0x4000) + param(30, volts(4.78)) +
                    param(31, volts(4.68)) + param(32, volts(4.56)) + param(33, volts(4.04));
         }},
        {"reserve type 1 rises with the level", [] {}, [] { set_reserve_glass_type(1); },
         [] {
             // Word 22 is written twice: first with the type, then with 0x0400 added for a rising
             // sensor. The thresholds then increase from word 30 to word 33.
             return param(22, 0x0100) + param(54, 0) + param(22, 0x0500) + param(30, volts(0.08)) +
                    param(31, volts(0.14)) + param(32, volts(0.28)) + param(33, volts(0.36));
         }},
        {"reserve type 3, the installer's own", [] {}, [] { set_reserve_glass_type(3); },
         [] { return param(22, 0x0300) + param(54, 0); }},
        {"a reserve type without a row", [] {}, [] { set_reserve_glass_type(9); },
         [] { return param(22, 0x0100) + param(54, 0x8000); }},
        {"a reserve type on the Pikar family",
         [] { controller_link().controller_type = pikar_default_type; },
         [] { set_reserve_glass_type(2); }, [] { return param(22, 0x0200) + param(54, 0); }},
    };
    for (const auto& c : cases) check(c);
}

// The single and 2D values are stored with an offset of 100: 150 means +50 and 75 means -25. Each
// setter returns the value it actually stored.
TEST_F(ParameterSetters, ClampCorrectionsToTheEngineLimits) {
    const setter_case_t cases[] = {
        {"single value above +50", [] { w(1) = 100; },
         [] { EXPECT_EQ(set_single_enrichment(60), 50); }, [] { return param(1, 150); }},
        {"single value below -25", [] { w(1) = 100; },
         [] { EXPECT_EQ(set_single_enrichment(-40), -25); }, [] { return param(1, 75); }},
        {"2D entry above +50", [] {}, [] { EXPECT_EQ(set_map2d_value(5, 60), 50); },
         [] { return map2d(4, 150); }},
        {"2D entry outside the map", [] {}, [] { set_map2d_value(13, 20); },
         [] { return requests_t{}; }},
        {"gas-temperature correction above +25", [] {},
         [] { EXPECT_EQ(set_map_gas_value(2, 40), 25); }, [] { return gas_value(1, 125); }},
        {"3D cell at +90 with turbo, raised again",
         [] {
             // Bit 0x4000 of word 47 marks turbo, which lets 3D cells go up to +90.
             w(47) = 0x4000;
             // 190 is +90, already the limit with turbo, so adding 50 keeps 90 and sends nothing.
             parameter_image().map3d_cell(2, 3) = 190;
         },
         [] { EXPECT_EQ(add_map3d_value(4, 3, 50), 90); }, [] { return requests_t{}; }},
        {"turbo off clamps a +80 cell to +50",
         [] {
             // Word 47 marks turbo, word 12 holds 150, and a 3D cell holds 180 (+80). Switching
             // turbo off must bring word 12 to 100 and the cell down to 150 (+50).
             w(1) = 115;
             w(47) = 0x4000;
             w(12) = 150;
             parameter_image().map3d_cell(3, 2) = 180;
         },
         [] { set_turbo(false); },
         [] { return param(47, 0) + param(12, 100) + map3d(2, 3, 150, 115, 150); }},
        {"turbo on rewrites nothing else",
         [] {
             // With turbo off the cell at 150 (+50) is already inside both limits, so switching
             // turbo on writes only word 47.
             w(1) = 115;
             parameter_image().map3d_cell(3, 2) = 150;
         },
         [] { set_turbo(true); }, [] { return param(47, 0x4000); }},
    };
    for (const auto& c : cases) check(c);
}

// Engine-speed points are written even when unchanged. Injection-time points are written only when
// they move by more than a threshold that lies between 0.1 and 0.3 ms. Gas points are 1-based and
// clamped to a byte.
TEST_F(ParameterSetters, WriteAxisAndGasPointsAsTheirRulesSay) {
    const setter_case_t cases[] = {
        {"an engine-speed point, even unchanged", [] { reset_controller_model(); },
         [] { set_rpm_point(2, static_cast<std::uint16_t>(rpm_point(2))); },
         [] { return axis(1, parameter_image().axis_points[1]); }},
        {"an injection-time point moved by 0.1 ms", [] { reset_controller_model(); },
         [] { set_inj_time_point(3, inj_time_point(3) + 0.1); }, [] { return requests_t{}; }},
        {"an injection-time point moved by 0.3 ms", [] { reset_controller_model(); },
         [] { set_inj_time_point(3, 3.3); }, [] { return axis(8, T(3.3)); }},
        {"the extended injection-time point", [] {}, [] { set_inj_time_point(12, 30); },
         [] { return requests_t{}; }},
        {"a gas-temperature point", [] {}, [] { set_map_gas_point(1, 7); },
         [] { return gas_point(0, 7); }},
        {"a gas-temperature point beyond a byte", [] {},
         [] { EXPECT_EQ(set_map_gas_point(5, 300), 255); }, [] { return gas_point(4, 255); }},
    };
    for (const auto& c : cases) check(c);
}

// Seeds three speed words, then checks that the type change writes the type, six axis points and
// those three words, and that all the speeds read back as before.
TEST_F(ParameterSetters, KeepTheEngineSpeedsAcrossAnIgnitionTypeChange) {
    // Loads the model's axis points, which the six engine-speed points are checked against below.
    reset_controller_model();
    w(14) = rpm_to_ticks(1500, 0, true);
    w(44) = rpm_to_ticks(6000, 0, true);
    w(60) = rpm_to_ticks(2500, 0, true);
    // Copies taken before the change, to compare the raw tick counts afterwards.
    const auto before = parameter_image().param_words;
    const auto axis_before = parameter_image().axis_points;
    // Ten requests are expected: one type word, six axis points and three speed words.
    const auto requests = requests_of([] { set_ignition_system_type(1); }, 1 + 6 + 3);

    requests_t expected = param(21, 1);
    // Expected axis values are read from the image after the change, so they are the rewritten
    // ones.
    for (int i = 0; i < 6; ++i) expected = expected + axis(i, parameter_image().axis_points[i]);
    expected = expected + param(14, w(14)) + param(44, w(44)) + param(60, w(60));
    EXPECT_EQ(requests, expected);

    EXPECT_EQ(switch_to_gas_rpm(), 1500);
    EXPECT_EQ(switch_to_petrol_max_rpm(), 6000);
    EXPECT_EQ(mf_min_rpm(), 2500);
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(rpm_point(i), 1000 * i, 50) << i;
    // Two ignition pulses a turn: half the ticks for the same speed.
    EXPECT_NEAR(w(14), before[14] / 2, 2);
    // The first axis point halves in the same way as word 14.
    EXPECT_NEAR(parameter_image().axis_points[0], axis_before[0] / 2, 2);
}
