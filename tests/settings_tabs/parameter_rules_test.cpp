/*
 * Tests the pure rules that turn stored controller values into list entries and back, with -1
 * meaning no entry is shown. The same rules count whole controller units, pick which family
 * controls and "..." dialog buttons are visible, light the reserve lamps and convert the reserve
 * refresh time.
 */
#include "settings_tabs/parameter_rules.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// An index passes through only inside [0, count). With count 7, both 7 and -1 give -1.
TEST(ListEntry, ShowsNoEntryForAnIndexTheListDoesNotHave) {
    EXPECT_EQ(list_entry(0, 7), 0);
    EXPECT_EQ(list_entry(6, 7), 6);
    EXPECT_EQ(list_entry(7, 7), -1);
    EXPECT_EQ(list_entry(-1, 7), -1);
    EXPECT_EQ(list_entry(63, 8), -1);
}

// Heating off always shows entry 0. A level of 0 with heating on also lands on entry 0, and level
// 9 is outside the list, so it gives -1.
TEST(HeatingEntry, ShowsTheLevelOnlyWhileHeatingIsOn) {
    EXPECT_EQ(heating_entry(true, 3), 3);
    EXPECT_EQ(heating_entry(false, 5), 0);
    EXPECT_EQ(heating_entry(true, 0), 0);
    EXPECT_EQ(heating_entry(true, 9), -1);
}

TEST(MinGasTemperatureEntry, MapsOneEntryPerDegreeFromZeroToMinusTwenty) {
    struct case_t {
        bool on;
        int celsius;
        int entry;
    };
    // While on, the entry is 1 minus the temperature: 0 °C gives 1, -1 gives 2 and -20 gives 21.
    // Off is 0 for any temperature. Anything above 0 or below -20 gives -1.
    const case_t cases[] = {
        {false, 5, 0},   {false, -20, 0}, {true, 0, 1},  {true, -1, 2},
        {true, -20, 21}, {true, -21, -1}, {true, 1, -1}, {true, 30, -1},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(min_gas_temperature_entry(c.on, c.celsius), c.entry) << c.on << " " << c.celsius;
}

// Entry 0 decodes to off with 1 degree stored. Every other entry must round-trip through
// min_gas_temperature_entry to itself.
TEST(MinGasTemperatureEntry, TheOffEntryStoresOneDegree) {
    const min_gas_temperature_t off = min_gas_temperature_of_entry(0);
    EXPECT_FALSE(off.on);
    EXPECT_EQ(off.celsius, 1);
    for (int entry = 1; entry < min_gas_temperature_entry_count; ++entry) {
        const min_gas_temperature_t t = min_gas_temperature_of_entry(entry);
        EXPECT_TRUE(t.on);
        EXPECT_EQ(min_gas_temperature_entry(t.on, t.celsius), entry);
    }
}

// Multiplies the value by the unit factor and truncates. For example, 19.0 × 0.1 = 1.9 gives 1,
// and 1.50 × 1000 gives 1500.
TEST(WholeUnits, CutsTowardZeroAsTheControllerCounts) {
    EXPECT_EQ(whole_units(1.50L, 1000), 1500);
    EXPECT_EQ(whole_units(0.0L, 1000), 0);
    EXPECT_EQ(whole_units(15.0L, 0.1L), 1);
    EXPECT_EQ(whole_units(19.0L, 0.1L), 1);
    EXPECT_EQ(whole_units(2000.0L, 0.1L), 200);
}

TEST(WholeUnits, KeepsAWholeNumberThatLiesARoundingErrorBelow) {
    // 0.29 s and 0.57 s are no exact binary fractions; their milliseconds still count whole.
    EXPECT_EQ(whole_units(0.29L, 1000), 290);
    // Plain truncation of a product just under 570 would give 569.
    EXPECT_EQ(whole_units(0.57L, 1000), 570);
    EXPECT_EQ(whole_units(64.99L, 1000), 64990);
    // 70 × 0.1 can also land a hair below 7, yet it must still count as 7.
    EXPECT_EQ(whole_units(70.0L, 0.1L), 7);
}

// The heating temperature is the switch temperature minus 1, floored at 0, so 40 gives 39 and 1
// gives 0. The limit is the switch temperature floored at 0, so 40 gives 40 and -5 gives 0.
TEST(HeatingTemperature, FollowsOneDegreeBelowTheSwitchTemperatureButNotBelowZero) {
    EXPECT_EQ(heating_temperature_for(40), 39);
    EXPECT_EQ(heating_temperature_for(1), 0);
    EXPECT_EQ(heating_temperature_for(0), 0);
    EXPECT_EQ(heating_temperature_for(-5), 0);
    EXPECT_EQ(heating_temperature_limit_for(40), 40);
    EXPECT_EQ(heating_temperature_limit_for(-5), 0);
}

// family_of takes the Duro flag first and the Pikar flag second. Duro shows the lambda probes,
// Pikar shows the cylinder switch, and with neither flag set all four groups are hidden.
TEST(FamilyControls, ShowOnlyTheControlsOfTheControllersFamily) {
    const family_controls_t duro = family_controls(family_of(true, false));
    EXPECT_TRUE(duro.duro_twins);
    EXPECT_FALSE(duro.pikar_twins);
    EXPECT_TRUE(duro.lambda_probes);
    EXPECT_FALSE(duro.cylinder_switch);
    const family_controls_t pikar = family_controls(family_of(false, true));
    EXPECT_FALSE(pikar.duro_twins);
    EXPECT_TRUE(pikar.pikar_twins);
    EXPECT_FALSE(pikar.lambda_probes);
    EXPECT_TRUE(pikar.cylinder_switch);
    const family_controls_t none = family_controls(family_of(false, false));
    EXPECT_FALSE(none.duro_twins || none.pikar_twins || none.lambda_probes || none.cylinder_switch);
}

// The injector button needs a family and value 1. The glass button needs Duro and value 3. Heating
// level 5 shows its button, while 4 does not.
TEST(DialogButtons, AreOfferedForTheInstallersOwnSettingsOnly) {
    using f = controller_family_t;
    EXPECT_TRUE(injector_type_button_visible(f::duro, 1));
    EXPECT_TRUE(injector_type_button_visible(f::pikar, 1));
    EXPECT_FALSE(injector_type_button_visible(f::none, 1));
    EXPECT_FALSE(injector_type_button_visible(f::duro, 0));
    EXPECT_TRUE(reserve_glass_button_visible(f::duro, 3));
    EXPECT_FALSE(reserve_glass_button_visible(f::pikar, 3));
    EXPECT_FALSE(reserve_glass_button_visible(f::duro, 2));
    EXPECT_TRUE(heating_button_visible(5));
    EXPECT_FALSE(heating_button_visible(4));
}

// Level 1 lights only lamp 0, the reserve. Levels 2 to 5 light lamps 1 up to level minus 1. Levels
// 0 and 6 light nothing.
TEST(ReserveLamps, LightTheReserveAloneOrTheQuartersUpToTheLevel) {
    using lamps_t = std::array<bool, 5>;
    EXPECT_EQ(reserve_lamps(0), (lamps_t{false, false, false, false, false}));
    EXPECT_EQ(reserve_lamps(1), (lamps_t{true, false, false, false, false}));
    EXPECT_EQ(reserve_lamps(2), (lamps_t{false, true, false, false, false}));
    EXPECT_EQ(reserve_lamps(3), (lamps_t{false, true, true, false, false}));
    EXPECT_EQ(reserve_lamps(4), (lamps_t{false, true, true, true, false}));
    EXPECT_EQ(reserve_lamps(5), (lamps_t{false, true, true, true, true}));
    EXPECT_EQ(reserve_lamps(6), (lamps_t{false, false, false, false, false}));
}

// The time is stored in hundredths. 150 shows as 1 second after truncation, and seconds are
// multiplied by 100 to store them. A negative input is stored as 0.
TEST(ReserveRefresh, ShowsWholeSecondsAndStoresHundredths) {
    EXPECT_EQ(reserve_refresh_seconds(150), 1);
    EXPECT_EQ(reserve_refresh_seconds(500), 5);
    EXPECT_EQ(reserve_refresh_stored(5), 500);
    EXPECT_EQ(reserve_refresh_stored(500), 50000);
    EXPECT_EQ(reserve_refresh_stored(-3), 0);
}

}  // namespace
