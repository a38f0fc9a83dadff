/*
 * Tests the side panels' helpers without a window: the fuel mode code from the gas and automatic
 * flags, the staggered display's intervals and per-cylinder timing, the OBD protocol text ids, the
 * oxygen-sensor PID check and the texts formatted from values. Most tests walk a table of inputs
 * against expected results. The staggered display test drives one object in time order through
 * start, shows_gas and advance.
 */
#include "shell/side_panel_logic.h"

#include <gtest/gtest.h>

#include <QLocale>

TEST(FuelModeCode, NamesGasAutomaticAndPetrol) {
    const struct {
        bool gas, automatic;
        int code;
    } cases[] = {{true, false, 1}, {false, true, 2}, {false, false, 3}, {true, true, 3}};
    for (const auto& c : cases) EXPECT_EQ(fuel_mode_code(c.gas, c.automatic), c.code);
}

TEST(StaggeredDisplay, TakesItsIntervalFromTheSwitchTimeSetting) {
    const panel_ticks_t s = panel_ticks_per_second;
    const struct {
        int index;
        panel_ticks_t ticks;
    } cases[] = {{0, 0},     {1, s / 5}, {2, s / 2}, {3, s}, {4, 2 * s},
                 {5, 3 * s}, {6, 4 * s}, {7, 5 * s}, {8, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(staggered_display_t::interval(c.index), c.ticks) << c.index;
}

TEST(StaggeredDisplay, ShowsCylindersTwoToFourOneIntervalAfterAnother) {
    const panel_ticks_t s = panel_ticks_per_second;
    staggered_display_t d;
    // Started at 100 s with a one-second step, cylinder 2 is expected on gas from 101 s + 1 tick,
    // cylinder 3 from 102 s + 1 and cylinder 4 from 103 s + 1, while cylinders 1 and 5 show gas
    // from the start.
    d.start(100 * s, s);
    const struct {
        panel_ticks_t at;
        bool c1, c2, c3, c4, c5;
    } moments[] = {
        {100 * s, true, false, false, false, true},
        {101 * s + 1, true, true, false, false, true},
        {102 * s + 1, true, true, true, false, true},
        {103 * s, true, true, true, false, true},  // cylinder 4 only once its moment has passed
        {103 * s + 1, true, true, true, true, true},
    };
    for (const auto& m : moments) {
        EXPECT_EQ(d.shows_gas(1, m.at), m.c1);
        EXPECT_EQ(d.shows_gas(2, m.at), m.c2) << m.at;
        EXPECT_EQ(d.shows_gas(3, m.at), m.c3) << m.at;
        EXPECT_EQ(d.shows_gas(4, m.at), m.c4) << m.at;
        EXPECT_EQ(d.shows_gas(5, m.at), m.c5);
    }
    // At 103 s the display still runs; one tick later it stops, and from then on cylinder 4 shows
    // gas even when asked for tick 0.
    d.advance(103 * s);
    EXPECT_TRUE(d.running());
    d.advance(103 * s + 1);
    EXPECT_FALSE(d.running());
    EXPECT_TRUE(d.shows_gas(4, 0));
}

TEST(ObdProtocolText, NamesProtocolsOneToEightAndIsoForTheRest) {
    EXPECT_EQ(obd_protocol_text_id(1), TextId(20122));
    EXPECT_EQ(obd_protocol_text_id(8), TextId(20129));
    // Protocols 1 to 8 take consecutive ids 20122 to 20129; zero, negatives and anything above 8
    // share 20130.
    for (int other : {0, 9, 10, 255, -1}) EXPECT_EQ(obd_protocol_text_id(other), TextId(20130));
}

TEST(ObdO2Pid, TakesOnlyNumbersOfThePidTable) {
    // 31 is accepted and 32 is not, so 32 is the first number past the table among those checked.
    EXPECT_TRUE(is_obd_o2_pid(0x14));
    EXPECT_TRUE(is_obd_o2_pid(31));
    EXPECT_FALSE(is_obd_o2_pid(32));  // "none"
    EXPECT_FALSE(is_obd_o2_pid(200));
}

TEST(ReadoutTexts, FormatTheValuesAsThePanelsShowThem) {
    // The C locale gives a point as the decimal separator whatever the machine's locale, and every
    // expected string below depends on that.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(lambda_text(0.456L), "0.46V");
    EXPECT_EQ(lambda_text(0), "0.00V");
    EXPECT_EQ(temperature_text(-7), QString::fromUtf8("-7°C"));
    // 1.005 as a long double is expected to round up to 1.01 at two decimals.
    EXPECT_EQ(pressure_text(1.005L), "1.01");
    EXPECT_EQ(injection_time_text(12.344), "12.34");
    EXPECT_EQ(port_status_text(true, "Connected: COM", "Not connected", 3), "Connected: COM3");
    EXPECT_EQ(port_status_text(false, "Connected: COM", "Not connected", 3), "Not connected");
}
