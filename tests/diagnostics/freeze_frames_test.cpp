/*
 * Drives freeze-frame reading through the OBD PID table. start decodes a frame count into the
 * freeze-frames item, and each good or bad call stands for one reply. The tests then read
 * progress, codes, values and the supported-PID mask of the selected frame. frame_bytes builds one
 * reply with a supported-PID bitmap, a code, a coolant byte, an rpm word and one oxygen sensor.
 */
#include "diagnostics/freeze_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/format_float.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// A frame as the interface sends it: supported PIDs 0x02, 0x05, 0x0C, 0x13, 0x14, 0x15 and 0x1C.
bytes_t frame_bytes(std::uint16_t code, std::uint8_t coolant, std::uint16_t rpm_quarters) {
    bytes_t f(freeze_frame_reply_size, 0);
    // The bitmap starts at bit 7 of byte 0 as PID 0x01, so 0x48, with bits 6 and 3 set, marks 0x02
    // and 0x05.
    f[0] = 0x48;         // PIDs 0x02 and 0x05
    f[1] = 0x10;         // PID 0x0C
    f[2] = 0x20;         // PID 0x13
    f[3] = 0xC0 | 0x10;  // PIDs 0x19, 0x1A and 0x1C
    f[8] = static_cast<std::uint8_t>(code >> 8);
    f[9] = static_cast<std::uint8_t>(code & 0xFF);
    f[13] = coolant;  // PID 0x05
    f[20] = static_cast<std::uint8_t>(rpm_quarters >> 8);
    f[21] = static_cast<std::uint8_t>(rpm_quarters & 0xFF);
    f[29] = 0x10;  // PID 0x13: only the sensor of PID 0x18 present
    // Oxygen values take two bytes each from PID 0x14 at offset 30, so 0x18 lands at 38.
    f[30 + 2 * (0x18 - 0x14)] = 0x5A;
    return f;
}

class FreezeFrames : public ::testing::Test {
  protected:
    void SetUp() override { init_obd_pid_table(); }

    static void start(unsigned count) {
        ObdPidRecord& record = obd_pid_table()[obd_freeze_frames_item];
        record.set(ObdPidRecord::valid, true);
        const std::uint8_t data[] = {static_cast<std::uint8_t>(count)};
        decode_obd_pid(obd_freeze_frames_item, record.value, data, 1, false);
    }
    static void good(const bytes_t& frame) {
        EXPECT_EQ(store_freeze_frame_reply(true, frame.data(), frame.size()), 47u);
    }
    static void bad() { store_freeze_frame_reply(false, nullptr, 0); }
};

TEST_F(FreezeFrames, FrameFailingFourTimesIsLeftOutAndTheOthersKeepTheirOrder) {
    start(3);
    std::vector<int> progress{freeze_frames_progress()};
    good(frame_bytes(0x0133, 0x7B, 0x0CD0));
    progress.push_back(freeze_frames_progress());
    for (int attempt = 0; attempt < 4; ++attempt) {
        bad();
        progress.push_back(freeze_frames_progress());
    }
    good(frame_bytes(0x0300, 0x50, 0x1AF8));
    progress.push_back(freeze_frames_progress());

    // Progress counts frames stored or given up. 1 of 3 gives 33; the frame dropped after its
    // fourth failure makes 2 of 3, which is 66; the last frame makes 100.
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 33, 33, 33, 66, 100}));
    EXPECT_EQ(freeze_frame_count(), 2);
    EXPECT_EQ(freeze_frame_dtc_text(0), "P0133");
    EXPECT_EQ(freeze_frame_dtc_text(1), "P0300");
    EXPECT_EQ(freeze_frame_dtc(1), 60300u);
    EXPECT_EQ(obd_pid_status(obd_freeze_frames_item), obd_pid_valid);
    EXPECT_FALSE(obd_pid_acknowledged(obd_freeze_frames_item));
}

// -1 means the count is still owed; without the selection, progress reads 0.
TEST_F(FreezeFrames, ProgressIsUnknownUntilTheCountArrives) {
    select_obd_pid(obd_freeze_frames_item, true);
    EXPECT_EQ(freeze_frames_progress(), -1);
    select_obd_pid(obd_freeze_frames_item, false);
    EXPECT_EQ(freeze_frames_progress(), 0);
}

TEST_F(FreezeFrames, NoStoredFramesMeansTheItemIsDoneAtOnce) {
    start(0);
    EXPECT_EQ(obd_pid_status(obd_freeze_frames_item), obd_pid_valid);
    EXPECT_EQ(freeze_frames_progress(), 100);
    EXPECT_EQ(freeze_frame_count(), 0);
    EXPECT_EQ(freeze_frame_value_text(0x0C, 0), "-");
    EXPECT_EQ(freeze_frame_dtc_text(0), "");
}

TEST_F(FreezeFrames, CountAboveTheStoreReadsTheFirstSixteen) {
    start(40);
    for (int i = 0; i < 16; ++i) good(frame_bytes(static_cast<std::uint16_t>(0x0300 + i), 0, 0));
    EXPECT_EQ(freeze_frame_count(), 16);
    EXPECT_EQ(freeze_frames_progress(), 100);
    // Once 16 frames are held, the store takes no more and returns 0.
    EXPECT_EQ(store_freeze_frame_reply(true, nullptr, 0), 0u) << "nothing more is read";
}

TEST_F(FreezeFrames, SelectedFrameGivesItsValues) {
    start(2);
    good(frame_bytes(0x0133, 0x7B, 0x0CD0));
    good(frame_bytes(0x0A80, 0x50, 0x1AF8));
    // 10 is past the last frame and is brought back to 1.
    EXPECT_EQ(select_freeze_frame(10), 1);
    EXPECT_EQ(selected_freeze_frame(), 1);
    // 0x1AF8 is 6904 quarter turns, which is 1726 rpm; coolant 0x50, which is 80, reads 40.
    EXPECT_EQ(freeze_frame_value_text(0x0C, 0), format_float("#0.00", 1726.0L));
    EXPECT_EQ(freeze_frame_value_text(0x05, 0), "40");
    EXPECT_EQ(freeze_frame_value_text(0x0D, 0), "-") << "not in the frame";
    EXPECT_EQ(freeze_frame_dtc_text(1), "P0A80");

    const std::uint32_t mask = freeze_frame_supported_pids();
    // With bit 31 as PID 0x00, bits 0 to 3 cover 0x1C to 0x1F, so 0x1C is still not offered even
    // though it is set in the frame's bitmap.
    EXPECT_TRUE(mask & (1u << 31)) << "PID 0x00";
    EXPECT_EQ(mask & 0x0Fu, 0u) << "no items inside a frame";
    EXPECT_TRUE(freeze_frame_pid_supported(0x19) == false) << "sensor not present";
    EXPECT_TRUE(freeze_frame_o2_present(0x18));
    EXPECT_FALSE(freeze_frame_pid_supported(0x1C));
    EXPECT_EQ(freeze_frame_value_text(0x40, 1), "-");
}

TEST_F(FreezeFrames, SelectionByCode) {
    start(2);
    good(frame_bytes(0x0133, 0, 0));
    good(frame_bytes(0x0300, 0, 0));
    EXPECT_TRUE(select_freeze_frame_for_dtc(60300));
    EXPECT_EQ(selected_freeze_frame(), 1);
    // A code that no frame holds returns false and keeps the selection.
    EXPECT_FALSE(select_freeze_frame_for_dtc(70420));
    EXPECT_EQ(selected_freeze_frame(), 1);
}

TEST_F(FreezeFrames, SelectionWithoutFramesIsTakenAsItIs) {
    // With no frames the index is not clamped, and every value reads '-'.
    EXPECT_EQ(select_freeze_frame(3), 3);
    EXPECT_EQ(freeze_frame_value_text(0x0C, 0), "-");
    EXPECT_EQ(freeze_frame_supported_pids(), 0u);
}

TEST_F(FreezeFrames, ResetForgetsTheCount) {
    start(1);
    good(frame_bytes(0x0133, 0, 0));
    reset_obd_pid_table();
    EXPECT_EQ(freeze_frame_count(), 0);
}

}  // namespace
