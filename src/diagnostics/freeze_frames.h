// The car's stored freeze frames: their count arrives as item 0x1F, then the frames are read one
// per OBD turn. A frame that fails four times is given up; the others keep their order.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "diagnostics/obd_values.h"

// One stored frame: a value area per PID 0x00 to 0x1B, laid out as the live ones. Its PID 0x00
// area holds the frame's supported-PID mask, its PID 0x02 area the code that stored it.
struct FreezeFrame {
    static constexpr unsigned pid_count = 0x1C;
    std::array<ObdValueArea, pid_count> values{};
};

constexpr int freeze_frame_capacity = 16;
constexpr std::size_t freeze_frame_reply_size = 47;
constexpr int freeze_frame_attempts = 4;

// The reading record kept in the value area of item 0x1F.
struct FreezeFrameReading {
    std::uint8_t frame_count = 0;  // as reported, at most the 16 the store holds
    std::uint8_t next_index = 0;   // the next frame to request
    std::uint8_t selected = 0;     // the frame the accessors show
    std::uint8_t skipped = 0;      // frames given up
};
FreezeFrameReading freeze_frame_reading();

// Item 0x1F's data: starts reading count frames (0: nothing to read, the item is done).
void start_freeze_frame_reading(ObdValueArea& area, unsigned count);
// The reply to the request for the next frame: stores a good one, counts a failed attempt.
// Returns the bytes used (0 while the same frame is to be asked for again).
std::size_t store_freeze_frame_reply(bool good, const std::uint8_t* data, std::size_t length);
// The frame stored at position i (0 to freeze_frame_count() - 1); an empty frame otherwise.
const FreezeFrame& stored_freeze_frame(int position);

// -1 while the count has not arrived, 0 to 100 while frames are read, 100 when done, 0 when the
// item is not selected.
int freeze_frames_progress();
int freeze_frame_count();
DtcNumber freeze_frame_dtc(int position);
// The code that stored frame i, as the car means it ("P0133"); empty outside the store.
QString freeze_frame_dtc_text(int position);
int selected_freeze_frame();
int select_freeze_frame(int position);
bool select_freeze_frame_for_dtc(DtcNumber number);
// Values of the selected frame: "-" for a PID it does not carry or while no frame is selected.
QString freeze_frame_value_text(unsigned pid, int field);
std::uint32_t freeze_frame_supported_pids();
bool freeze_frame_pid_supported(unsigned pid);
bool freeze_frame_o2_present(unsigned pid);
