/*
 * Checks how the live data words are decoded: injection times taken from fixed words per cylinder,
 * gas times gated by the injector test mask and the on-gas word, sensor conversions, the map cell
 * lookups for engine speed, injection time and gas temperature, and the reserve level taken from
 * its thresholds. Each test writes raw words through set and reads them back through the
 * accessors. SetUp pins the controller type to duro_default_type, which fixes the cylinder count
 * that the range checks use.
 */
#include "link/live_data.h"

#include <gtest/gtest.h>

#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "link/units.h"
#include "link_fixture.h"

class LiveValues : public ::testing::Test {
  protected:
    void SetUp() override {
        controller_link().controller_type = duro_default_type;  // 8 injectors
    }
    // Stores the int as its unsigned 32-bit pattern, so a negative value reaches the word as
    // two's-complement bits. Tests that need a 16-bit signed reading mask the value first, as in
    // celsius & 0xFFFF.
    static void set(int k, int value) { live_data().words[k] = static_cast<std::uint32_t>(value); }
};

TEST_F(LiveValues, TakeEachCylinderFromItsOwnWord) {
    // Each word holds its own index, so a time read from the wrong word converts a different
    // number. The test mask is then cleared so that no injector's gas time is held back.
    for (int k = 0; k < LiveData::word_count; ++k) set(k, k);
    set(live_word::injector_test_mask, 0);
    // Confirms that the fill reached the words as written before the mapping is judged.
    EXPECT_EQ(live_data().words[18], 18u);
    // Cylinders map to words in descending order within a block: cylinder 1 reads petrol from word
    // 31 and gas from word 25, and cylinder 6 from 26 and 20. Cylinders 7 and 8 come from a
    // separate low block (8/6 and 7/5).
    const struct {
        int cylinder;
        int petrol_word, gas_word;
    } cases[] = {{1, 31, 25}, {2, 30, 24}, {6, 26, 20}, {7, 8, 6}, {8, 7, 5}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(injection_time(c.cylinder, true), ticks_to_ms(c.petrol_word)) << c.cylinder;
        EXPECT_FLOAT_EQ(injection_time(c.cylinder, false), ticks_to_ms(c.gas_word)) << c.cylinder;
    }
}

TEST_F(LiveValues, GiveNothingForCylindersThatDoNotExist) {
    for (int k = 0; k < LiveData::word_count; ++k) set(k, 1000);
    set(live_word::injector_test_mask, 0);
    // With eight injectors, cylinder numbers outside 1 to 8 give zero times, state 0 and no gas
    // injector, even though every word holds 1000.
    for (int n : {0, -1, 9, 16, 1000}) {
        EXPECT_EQ(injection_time(n, true), 0) << n;
        EXPECT_EQ(injection_time(n, false), 0) << n;
        EXPECT_EQ(injector_state(n), 0) << n;
        EXPECT_FALSE(gas_injector_on(n)) << n;
    }
    set(live_word::on_gas, 0);
    // With on_gas cleared, a valid injector would report state 2, but cylinder 9 still reports 0.
    EXPECT_EQ(injector_state(9), 0);
    controller_link().controller_type = 0x43;  // 4 injectors
    // A smaller type narrows the valid range: cylinder 7 now reads zero while cylinder 4 still
    // converts its word.
    EXPECT_EQ(injection_time(7, true), 0);
    EXPECT_GT(injection_time(4, true), 0);
}

TEST_F(LiveValues, ShowGasTimesOnlyForInjectorsRunningOnGas) {
    // Only words 20 to 31 are filled, the gas and petrol words of cylinders 1 to 6, which is
    // enough for cylinders 1 and 2.
    for (int k = 20; k < 32; ++k) set(k, 500);
    set(live_word::injector_test_mask, 0x0002);  // injector 2 switched off
    set(live_word::on_gas, 1);
    // On gas, an injector left unmasked reports state 1 and shows its gas time. Masked injector 2
    // reports state 0 and loses its gas time, but keeps its petrol time.
    EXPECT_EQ(injector_state(1), 1);
    EXPECT_EQ(injector_state(2), 0);
    EXPECT_TRUE(gas_injector_on(1));
    EXPECT_FALSE(gas_injector_on(2));
    EXPECT_GT(injection_time(1, false), 0);
    EXPECT_EQ(injection_time(2, false), 0);
    EXPECT_GT(injection_time(2, true), 0);

    set(live_word::on_gas, 0);
    // On petrol, injector 1 reports state 2 and its gas time reads zero even though its gas word
    // holds 500.
    EXPECT_EQ(injector_state(1), 2);
    EXPECT_EQ(injection_time(1, false), 0);
    EXPECT_GT(injection_time(1, true), 0);
}

TEST_F(LiveValues, DecodeTheSensors) {
    set(live_word::gas_temperature, 0xFFFB);
    set(live_word::reducer_temperature, 68);
    set(live_word::lambda1, 4095);
    set(live_word::lambda2, 819);
    set(live_word::gas_pressure, 1000);
    set(live_word::reserve_sensor, 2500);
    // 0xFFFB is read as a signed 16-bit value, -5. Lambda counts scale so that 4095 gives 5.0 V
    // and 819 gives 1.0 V. Index 0 yields the same 1.0 V as probe 2. The reserve sensor uses 1.2
    // mV per count: 2500 gives 3.0 V.
    EXPECT_EQ(gas_temperature(), -5);
    EXPECT_EQ(reducer_temperature(), 68);
    EXPECT_DOUBLE_EQ(static_cast<double>(lambda_voltage(1)), 5.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(lambda_voltage(2)), 1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(lambda_voltage(0)), 1.0);
    EXPECT_NEAR(static_cast<double>(gas_pressure()), counts_to_bar(1000), 1e-6);
    EXPECT_DOUBLE_EQ(reserve_voltage(), 3.0);
    set(live_word::ignition_period, 65500);
    // A period of 65500 ticks, near the 16-bit top, reads as a stopped engine.
    EXPECT_EQ(rpm(), 0);
}

TEST_F(LiveValues, FindTheEngineSpeedColumn) {
    // Reset places the speed points at 1000 to 6000 rpm. The cell is 1 plus the number of points
    // at or below the speed, capped at 7, so 5950 gives 6 and 6000 gives 7. Zero rpm is written as
    // the largest period, 65535.
    reset_controller_model();
    const struct {
        std::uint16_t rpm;
        int cell;
    } cases[] = {{0, 1}, {800, 1}, {1000, 2}, {2500, 3}, {5950, 6}, {6000, 7}, {9000, 7}};
    for (const auto& c : cases) {
        set(live_word::ignition_period, c.rpm == 0 ? 65535 : rpm_to_ticks(c.rpm));
        EXPECT_EQ(rpm_cell(), c.cell) << c.rpm;
    }
}

TEST_F(LiveValues, FindTheInjectionTimeRow) {
    // Unlike the speed axis, a time equal to a point stays below it. The cell is 1 plus the number
    // of points (axis_points[6] to [16]) strictly below the petrol time of cylinder 1: T2+1 and T3
    // both give 3, and anything past the eleventh point gives 12.
    reset_controller_model();
    const auto& axis = parameter_image().axis_points;
    const struct {
        const char* name;
        std::int32_t ticks;
        int cell;
    } cases[] = {{"no injection", 0, 1},
                 {"equal to T1", axis[6], 1},
                 {"just above T2", axis[7] + 1, 3},
                 {"equal to T3", axis[8], 3},
                 {"above the last point", axis[16] + 1, 12}};
    for (const auto& c : cases) {
        set(live_word::petrol_time_cylinder1, c.ticks);
        EXPECT_EQ(inj_time_cell(), c.cell) << c.name;
    }
}

TEST_F(LiveValues, FindTheGasTemperatureSegment) {
    // The cases fit points 0, 15, 30, 40 and 50. The segment is 1 plus the number of points
    // strictly below the temperature, so 50 gives 5, 51 gives 6, and 300 also gives 6.
    const struct {
        int celsius;
        int cell;
    } cases[] = {{-5, 1}, {0, 1}, {1, 2}, {35, 4}, {50, 5}, {51, 6}, {300, 6}};
    for (const auto& c : cases) {
        set(live_word::gas_temperature, c.celsius & 0xFFFF);
        EXPECT_EQ(map_gas_cell(), c.cell) << c.celsius;
    }
}

TEST_F(LiveValues, GiveTheReserveLevelFromTheThresholds) {
    set(live_word::reserve_sensor, 2500);  // 3.0 V
    const struct {
        bool rising;
        double t1, t2, t3, t4;
        int level;
    } cases[] = {{false, 4.5, 4.08, 3.72, 2.64, 4}, {false, 2.9, 2.0, 1.0, 0.5, 1},
                 {false, 4.0, 3.5, 3.2, 3.1, 5},    {true, 3.1, 3.5, 4.0, 4.5, 1},
                 {true, 0.08, 0.14, 0.28, 0.36, 5}, {true, 1.0, 2.0, 2.9, 4.0, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(compute_reserve_level(c.rising, c.t1, c.t2, c.t3, c.t4), c.level)
            << c.rising << " " << c.t1;
    }
    // At 1.2 mV per count, words 30 to 33 are the first case's thresholds of 4.5, 4.08, 3.72 and
    // 2.64 V, so on gas reserve_level gives that case's 4.
    parameter_image().param_words[30] = 3750;  // 4.5 V
    parameter_image().param_words[31] = 3400;
    parameter_image().param_words[32] = 3100;
    parameter_image().param_words[33] = 2200;
    EXPECT_EQ(reserve_level(), 0);  // on petrol
    set(live_word::on_gas, 1);
    EXPECT_EQ(reserve_level(), 4);
}

TEST_F(LiveValues, KeepTheErrorWordsAndTheInjectorTestState) {
    set(live_word::current_errors, 0x0102);
    set(live_word::history_errors, 0x8001);
    set(live_word::injector_test_mask, 0x0081);
    // The error words come back exactly as stored. Mask 0x0081 sets bits 0 and 7, which switches
    // off injectors 1 and 8 and leaves injector 2 on.
    EXPECT_EQ(current_error_word(), 0x0102);
    EXPECT_EQ(history_error_word(), 0x8001);
    EXPECT_EQ(injector_test_mask(), 0x0081);
    EXPECT_FALSE(gas_injector_on(1));
    EXPECT_TRUE(gas_injector_on(2));
    EXPECT_FALSE(gas_injector_on(8));
    // The changed flag is separate state from the mask: it is set and read back here, not derived
    // from the mask.
    set_injector_mask_changed(true);
    EXPECT_TRUE(injector_mask_changed());
}
