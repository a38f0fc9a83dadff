/*
 * Exercises the OBD diagnostics chain against the simulator's OBD interface: trouble codes seeded
 * in the simulator are read through the monitor status and code list items, erased with the
 * clear-codes item, and their freeze frames are read with retries. ObdCodesE2E adds helpers that
 * seed codes, run the read chain and drive freeze-frame reading until progress reaches 100. Each
 * test seeds the simulator before connect_car, then reads the codes before anything that depends
 * on them.
 */
#include <gtest/gtest.h>

#include "obd_sim_fixture.h"
#include "platform/format_float.h"

namespace {

class ObdCodesE2E : public ObdSimTest {
  protected:
    void store_codes(const std::vector<std::string>& codes) {
        std::vector<std::uint16_t> bytes;
        for (const auto& c : codes) bytes.push_back(sim::dtc_from_text(c));
        sim.set_obd_trouble_codes(bytes);
    }

    // The read-codes chain: monitor status first, then the code list.
    void read_codes() {
        // Each item is selected only after the one before it has a new result, so the code list is
        // asked for after the monitor status.
        select_obd_pid(obd_monitor_status_pid, true);
        ASSERT_TRUE(new_result(obd_monitor_status_pid));
        select_obd_pid(obd_trouble_codes_item, true);
        ASSERT_TRUE(new_result(obd_trouble_codes_item));
        ASSERT_EQ(obd_pid_status(obd_trouble_codes_item), obd_pid_valid);
    }

    void read_frames() {
        select_obd_pid(obd_freeze_frames_item, true);
        // Gives up after 40 turns if progress never reaches 100.
        ASSERT_TRUE(turns_until([] { return freeze_frames_progress() == 100; }, 40));
    }
};

TEST_F(ObdCodesE2E, TroubleCodesAreReadWithTheirLettersAndNumbers) {
    store_codes({"P0300", "C0420", "B0123", "U0100", "P0A80"});
    connect_car();
    read_codes();
    ASSERT_EQ(obd_dtc_count(), 5);
    const char* texts[] = {"P0300", "C0420", "B0123", "U0100", "P0A80"};
    // The letter becomes the leading digit (P 6, C 7, B 8, U 9) before the other four characters,
    // with A counting as 10: "P0A80" gives 61080.
    const DtcNumber numbers[] = {60300, 70420, 80123, 90100, 61080};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(obd_dtc_text(i), texts[i]);
        EXPECT_EQ(obd_dtc(i), numbers[i]);
        // Only P0A80, the fifth code, has no description.
        EXPECT_EQ(obd_dtc_has_description(i), i != 4);
    }
    const auto& monitor = obd_pid_record(obd_monitor_status_pid);
    // Bit 7 is the warning lamp and the low bits the count: 0x80 | 5.
    EXPECT_EQ(monitor[0], 0x85) << "five codes, warning lamp on";
}

TEST_F(ObdCodesE2E, CarWithoutCodesGivesAnEmptyList) {
    connect_car();
    read_codes();
    EXPECT_EQ(obd_dtc_count(), 0);
}

TEST_F(ObdCodesE2E, ErasingTheCodesCompletesAfterElevenTurns) {
    store_codes({"P0300"});
    connect_car();
    read_codes();
    ASSERT_EQ(obd_dtc_count(), 1);

    // The erase is sent at once, then stays waiting for ten polls and turns valid on the eleventh.
    select_obd_pid(obd_clear_codes_item, true);
    EXPECT_TRUE(eventually([&] { return sim.obd_clear_count() == 1; }));
    for (int turn = 1; turn <= 10; ++turn) {
        obd_poll();
        EXPECT_EQ(obd_pid_status(obd_clear_codes_item), obd_pid_waiting) << turn;
    }
    obd_poll();
    EXPECT_EQ(obd_pid_status(obd_clear_codes_item), obd_pid_valid);
    EXPECT_FALSE(obd_pid_acknowledged(obd_clear_codes_item));
    EXPECT_TRUE(sim.obd_trouble_codes().empty());

    // Acknowledging the erase comes before the codes are read again.
    set_obd_pid_acknowledged(obd_clear_codes_item, true);
    read_codes();
    EXPECT_EQ(obd_dtc_count(), 0);
}

TEST_F(ObdCodesE2E, FreezeFramesAreReadOnePerTurnWithTheirValues) {
    store_codes({"P0300", "P0133"});
    // The first frame snapshots engine speed 0x1AF8, which is 6904 / 4 = 1726 rpm; the second gets
    // 0x0CD0, which gives 820.
    sim.set_obd_pid(0x0C, {0x1A, 0xF8});
    const auto first = sim.obd_freeze_frame(0x0300);
    sim.set_obd_pid(0x0C, {0x0C, 0xD0});
    sim.set_obd_pid(0x05, {0x00});
    sim.set_obd_freeze_frames({first, sim.obd_freeze_frame(0x0133)});
    connect_car();
    read_codes();
    read_frames();

    ASSERT_EQ(freeze_frame_count(), 2);
    EXPECT_EQ(freeze_frame_dtc_text(0), "P0300");
    EXPECT_EQ(freeze_frame_dtc_text(1), "P0133");
    EXPECT_EQ(freeze_frame_value_text(0x0C, 0), format_float("#0.00", 1726.0L));
    EXPECT_TRUE(select_freeze_frame_for_dtc(60133));
    EXPECT_EQ(freeze_frame_value_text(0x0C, 0), format_float("#0.00", 820.0L));
    // Coolant byte 0 minus 40 gives -40.
    EXPECT_EQ(freeze_frame_value_text(0x05, 0), "-40");
    EXPECT_EQ(freeze_frame_value_text(0x0A, 0), "-") << "the car has no fuel pressure";
    EXPECT_TRUE(freeze_frame_pid_supported(0x14));
    EXPECT_FALSE(freeze_frame_pid_supported(0x16));
    EXPECT_EQ(obd_pid_status(obd_freeze_frames_item), obd_pid_valid);
}

TEST_F(ObdCodesE2E, FrameFailingFourTimesIsLeftOut) {
    store_codes({"P0300", "P0301", "P0302"});
    sim.set_obd_freeze_frames(
        {sim.obd_freeze_frame(0x0300), sim.obd_freeze_frame(0x0301), sim.obd_freeze_frame(0x0302)});
    // Frame 1 fails four times, so it is dropped and only P0300 and P0302 remain.
    sim.fail_obd_freeze_frame(1, 4);
    connect_car();
    read_codes();
    select_obd_pid(obd_freeze_frames_item, true);
    std::vector<int> progress;
    ASSERT_TRUE(turns_until(
        [&] {
            if (progress.empty() || progress.back() != freeze_frames_progress())
                progress.push_back(freeze_frames_progress());
            return progress.back() == 100;
        },
        40));
    // The count and the first frame arrive in the same turn; the second frame holds at 33.
    EXPECT_EQ(progress, (std::vector<int>{-1, 33, 66, 100}));
    ASSERT_EQ(freeze_frame_count(), 2);
    EXPECT_EQ(freeze_frame_dtc_text(0), "P0300");
    EXPECT_EQ(freeze_frame_dtc_text(1), "P0302");
}

TEST_F(ObdCodesE2E, FrameFailingThreeTimesIsStillRead) {
    store_codes({"P0300"});
    sim.set_obd_freeze_frames({sim.obd_freeze_frame(0x0300)});
    // Three failures still leave the frame read.
    sim.fail_obd_freeze_frame(0, 3);
    connect_car();
    read_codes();
    read_frames();
    EXPECT_EQ(freeze_frame_count(), 1);
}

}  // namespace
