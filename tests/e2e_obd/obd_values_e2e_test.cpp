#include <gtest/gtest.h>

#include "obd_sim_fixture.h"
#include "platform/format_float.h"
#include "support/locale_number.h"

namespace {

using test_support::locale_number;

class ObdValuesE2E : public ObdSimTest {
  protected:
    void SetUp() override {
        ObdSimTest::SetUp();
        sim.set_obd_pid(0x05, {0x00});
        sim.set_obd_pid(0x06, {0xFF});
        sim.set_obd_pid(0x07, {0x00});
        sim.set_obd_pid(0x0C, {0x1A, 0xF8});
        sim.set_obd_pid(0x0D, {0x32});
        sim.set_obd_pid(0x0E, {0x00});
        sim.set_obd_pid(0x14, {0x5A, 0x80});
    }
};

TEST_F(ObdValuesE2E, FirstDataAfterTheLinkIsFound) {
    connect_car();
    EXPECT_TRUE(turns_until([] {
        return obd_pid_status(0x00) == obd_pid_valid && obd_pid_status(0x13) == obd_pid_valid &&
               obd_pid_status(obd_vin_item) == obd_pid_valid;
    }));
    const ObdSupportedPids pids = obd_supported_pids();
    EXPECT_EQ(pids.short_trim_pid, 0x06);
    EXPECT_EQ(pids.long_trim_pid, 0x07);
    EXPECT_EQ(pids.first_plain_pid, 0x03);
    EXPECT_TRUE(obd_pid_supported(0x0C));
    EXPECT_FALSE(obd_pid_supported(0x0A));
    const ObdO2Sensors sensors = obd_o2_sensors();
    EXPECT_EQ(sensors.present, 0x03);
    EXPECT_EQ(sensors.bank1_pid, 0x14);
    EXPECT_EQ(sensors.bank2_pid, obd_no_pid);
    EXPECT_EQ(obd_pid_text("", obd_vin_item, 0), "TMBZZZ1Z0X2000001");
    EXPECT_TRUE(eventually([&] {
        const std::uint32_t trims = (1u << 6) | (1u << 7);
        return (sim.obd_enabled_mask() & trims) == trims;
    })) << "the trims are polled from now on";
}

TEST_F(ObdValuesE2E, PidValuesAreDecodedFromTheCarsBytes) {
    connect_car();
    for (unsigned pid : {0x05u, 0x0Cu, 0x0Du, 0x0Eu, 0x14u}) select_obd_pid(pid, true);
    EXPECT_TRUE(turns_until([] {
        for (unsigned pid : {0x05u, 0x06u, 0x07u, 0x0Cu, 0x0Du, 0x0Eu, 0x14u}) {
            if (obd_pid_status(pid) != obd_pid_valid) return false;
        }
        return true;
    }));
    EXPECT_EQ(obd_pid_text("", 0x0C, 0), locale_number("1726.00"));  // (256A + B) / 4
    EXPECT_EQ(obd_pid_text("", 0x05, 0), "-40");                     // A - 40
    EXPECT_EQ(obd_pid_text("", 0x0D, 0), "50");                      // A
    EXPECT_EQ(obd_pid_text("", 0x0E, 0), locale_number("-64.0"));    // A / 2 - 64
    EXPECT_EQ(obd_pid_text("", 0x06, 0), locale_number("99.22"));    // (A - 128) x 100 / 128
    EXPECT_EQ(obd_pid_text("", 0x07, 0), locale_number("-100.00"));
    EXPECT_EQ(obd_pid_text("", 0x14, 1), locale_number("0.450"));
    EXPECT_EQ(obd_pid_text("", 0x14, 2), locale_number("0.00"));
    EXPECT_NEAR(obd_pid_value(0x06), 99.22, 0.01);
    EXPECT_TRUE(obd_pid_selected(0x0C)) << "mirrors the interface's enabled mask";
}

TEST_F(ObdValuesE2E, EveryTurnBringsAFreshValueOfAPolledPid) {
    connect_car();
    select_obd_pid(0x0C, true);
    ASSERT_TRUE(new_result(0x0C));
    sim.set_obd_pid(0x0C, {0x0C, 0xD0});
    ASSERT_TRUE(new_result(0x0C));
    EXPECT_FLOAT_EQ(obd_pid_value(0x0C), 820.0f);
}

TEST_F(ObdValuesE2E, UnsupportedPidHasNoValue) {
    connect_car();
    select_obd_pid(0x0A, true);
    EXPECT_TRUE(turns_until([] { return obd_pid_status(0x0A) == obd_pid_no_value; }));
    EXPECT_EQ(obd_pid_text("n/a", 0x0A, 0), "n/a");
}

TEST_F(ObdValuesE2E, DeselectedPidIsNoLongerPolled) {
    connect_car();
    select_obd_pid(0x0C, true);
    ASSERT_TRUE(new_result(0x0C));
    select_obd_pid(0x0C, false);
    EXPECT_TRUE(eventually([&] { return (sim.obd_enabled_mask() & (1u << 0x0C)) == 0; }));
    obd_poll();
    EXPECT_EQ(obd_pid_status(0x0C), obd_pid_off);
}

// An interface that answers one PID after the read has given up on it: that answer must never
// show as the next PID's value. At the program's own read wait a busy machine can make any reply
// miss its read, so how many speed readings a round brings is not asserted; every value shown is
// its own PID's, and the speed is read again once the late replies stop.
TEST_F(ObdValuesE2E, ALatePidReplyIsNeverShownAsTheNextPids) {
    connect_car();
    com_port().set_timing({});  // late against the read wait
    select_obd_pid(0x0C, true);
    select_obd_pid(0x0D, true);
    ASSERT_TRUE(new_result(0x0D));
    for (int delay : {62, 75, 100, 150, 200}) {
        SCOPED_TRACE(testing::Message() << delay << " ms");
        sim.inject({sim::fault_kind_t::delay, 3, delay, 'R', 0x0C});
        for (int turn = 0; turn < 5; ++turn) {
            obd_poll();
            if (obd_pid_status(0x0C) == obd_pid_valid) {
                EXPECT_EQ(obd_pid_text("", 0x0C, 0), locale_number("1726.00"));
            }
            if (!obd_pid_acknowledged(0x0D)) {
                // A reading that failed shows no value; one that stands is the speed's own.
                if (obd_pid_status(0x0D) == obd_pid_valid) {
                    EXPECT_EQ(obd_pid_text("", 0x0D, 0), "50");
                } else {
                    EXPECT_EQ(obd_pid_status(0x0D), obd_pid_no_value);
                }
                set_obd_pid_acknowledged(0x0D, true);
            }
        }
        sim.clear_faults();
        ASSERT_TRUE(turns_until([] { return obd_pid_status(0x0D) == obd_pid_valid; }, 50));
        EXPECT_EQ(obd_pid_text("", 0x0D, 0), "50");
    }
}

}  // namespace
