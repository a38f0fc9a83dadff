/*
 * Reads the car's stored freeze frames into a 16-slot store and answers queries about them. The
 * reading's progress (frame count, next index, selected frame, skipped count) lives in the first
 * four bytes of the freeze-frames item's value area. It is read and written back through that
 * record. start_freeze_frame_reading resets the progress, each store_freeze_frame_reply advances
 * it until the item is finished, and the query functions index the store by position among the
 * frames actually kept.
 */
#include "diagnostics/freeze_frames.h"

#include <algorithm>

namespace {

struct frame_store_t {
    std::array<FreezeFrame, freeze_frame_capacity> frames{};
    std::array<std::uint8_t, freeze_frame_capacity> attempts{};
};

frame_store_t& store() {
    static frame_store_t frames;
    return frames;
}

ObdPidRecord& frames_record() {
    return obd_pid_table()[obd_freeze_frames_item];
}

void save_reading(const FreezeFrameReading& reading) {
    ObdValueArea& area = frames_record().value;
    area[0] = reading.frame_count;
    area[1] = reading.next_index;
    area[2] = reading.selected;
    area[3] = reading.skipped;
}

void finish(ObdPidRecord& record) {
    record.set(ObdPidRecord::requested, true);
    record.set(ObdPidRecord::valid, true);
    record.set(ObdPidRecord::answered, true);
    record.set(ObdPidRecord::acknowledged, false);
}

const FreezeFrame* selected_frame() {
    const int selected = selected_freeze_frame();
    // After skips, the selected index may exceed the frames kept; then there is no frame.
    if (selected >= freeze_frame_count()) return nullptr;
    return &store().frames[static_cast<std::size_t>(selected)];
}

}  // namespace

FreezeFrameReading freeze_frame_reading() {
    const ObdValueArea& area = frames_record().value;
    return {area[0], area[1], area[2], area[3]};
}

void start_freeze_frame_reading(ObdValueArea& area, unsigned count) {
    // The store holds 16 frames; a car reporting more gets its first 16 read.
    const auto n = static_cast<std::uint8_t>(std::min<unsigned>(count, freeze_frame_capacity));
    area[0] = n;
    area[1] = area[2] = area[3] = 0;
    std::fill_n(store().attempts.begin(), n, 0);
    ObdPidRecord& record = frames_record();
    // Only an empty reading is marked requested here, and finish then completes it at once.
    record.set(ObdPidRecord::requested, n == 0);
    if (n == 0) finish(record);  // nothing to read: the item is done
}

std::size_t store_freeze_frame_reply(bool good, const std::uint8_t* data, std::size_t length) {
    FreezeFrameReading reading = freeze_frame_reading();
    // A reply arriving after all frames are read is ignored and consumes nothing.
    if (reading.next_index >= reading.frame_count) return 0;
    const std::size_t k = reading.next_index;
    if (good && length >= freeze_frame_reply_size) {
        // Frames are packed: with one frame skipped, reply index 3 lands in slot 2.
        FreezeFrame& frame = store().frames[k - reading.skipped];
        frame = FreezeFrame{};
        store_o2_sensors(frame.values[obd_o2_sensors_pid], ObdO2Sensors{});
        std::size_t offset = 0;
        for (unsigned pid = 0; pid < FreezeFrame::pid_count; ++pid) {
            // Each PID's decoder returns the bytes it used, so the offset walks through the reply
            // in PID order.
            offset += decode_obd_pid(pid, frame.values[pid], data + offset, length - offset, true);
        }
    } else {
        // A bad or short reply returns 0 and is retried until freeze_frame_attempts failures; then
        // the frame is skipped and reading moves on.
        if (++store().attempts[k] < freeze_frame_attempts) return 0;
        ++reading.skipped;
    }
    ++reading.next_index;
    save_reading(reading);
    if (reading.next_index == reading.frame_count) finish(frames_record());
    // The reply size is reported as consumed even for a skipped frame.
    return freeze_frame_reply_size;
}

const FreezeFrame& stored_freeze_frame(int position) {
    static const FreezeFrame empty{};
    if (position < 0 || position >= freeze_frame_count()) return empty;
    return store().frames[static_cast<std::size_t>(position)];
}

int freeze_frames_progress() {
    switch (obd_pid_status(obd_freeze_frames_item)) {
        case obd_pid_valid:
        case obd_pid_no_value:
            return 100;
        case obd_pid_off:
            return 0;
        default: {
            const FreezeFrameReading reading = freeze_frame_reading();
            if (reading.frame_count == 0) return -1;
            // With 3 of 8 frames read this gives 37 percent, by integer division.
            return reading.next_index * 100 / reading.frame_count;
        }
    }
}

int freeze_frame_count() {
    const FreezeFrameReading reading = freeze_frame_reading();
    // Counts the frames kept: 5 requested with 1 skipped gives 4.
    return std::max(0, int{reading.frame_count} - int{reading.skipped});
}

DtcNumber freeze_frame_dtc(int position) {
    if (position < 0 || position >= freeze_frame_count()) return 0;
    return area_u32(stored_freeze_frame(position).values[obd_freeze_dtc_pid], 0);
}

QString freeze_frame_dtc_text(int position) {
    if (position < 0 || position >= freeze_frame_count()) return {};
    const ObdValueArea& area = stored_freeze_frame(position).values[obd_freeze_dtc_pid];
    // Bytes 4 and 5 of the DTC value area form the 16-bit code, high byte first.
    return dtc_text(static_cast<std::uint16_t>(area[4] << 8 | area[5]));
}

int selected_freeze_frame() {
    return freeze_frame_reading().selected;
}

int select_freeze_frame(int position) {
    const int count = freeze_frame_count();
    // Limits the position to the last kept frame, then to 0 to 255 so it fits the byte; with no
    // frames, any position up to 255 is stored.
    if (count > 0) position = std::min(position, count - 1);
    position = std::clamp(position, 0, 255);
    FreezeFrameReading reading = freeze_frame_reading();
    reading.selected = static_cast<std::uint8_t>(position);
    save_reading(reading);
    return position;
}

bool select_freeze_frame_for_dtc(DtcNumber number) {
    for (int i = 0; i < freeze_frame_count(); ++i) {
        if (freeze_frame_dtc(i) == number) {
            select_freeze_frame(i);
            return true;
        }
    }
    return false;
}

QString freeze_frame_value_text(unsigned pid, int field) {
    const FreezeFrame* frame = selected_frame();
    if (frame == nullptr || pid >= FreezeFrame::pid_count || !freeze_frame_pid_supported(pid)) {
        return QStringLiteral("-");
    }
    return format_obd_value(frame->values[pid], pid, field);
}

std::uint32_t freeze_frame_supported_pids() {
    const FreezeFrame* frame = selected_frame();
    return frame ? supported_pids_of(frame->values[obd_supported_pids_pid]).mask : 0;
}

bool freeze_frame_o2_present(unsigned pid) {
    const FreezeFrame* frame = selected_frame();
    if (frame == nullptr || pid < obd_first_o2_pid || pid > obd_last_o2_pid) return false;
    return (frame->values[obd_o2_sensors_pid][0] >> (pid - obd_first_o2_pid)) & 1u;
}

bool freeze_frame_pid_supported(unsigned pid) {
    // The supported mask puts PID 0 at its highest bit, so PID 0 tests bit 31.
    if (pid >= obd_pid_count || (freeze_frame_supported_pids() & (1u << (31 - pid))) == 0) {
        return false;
    }
    // O2 sensor PIDs also need their sensor's bit set in the frame's sensor bitmap.
    return pid < obd_first_o2_pid || pid > obd_last_o2_pid || freeze_frame_o2_present(pid);
}
