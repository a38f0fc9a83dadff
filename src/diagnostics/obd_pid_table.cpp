#include "diagnostics/obd_pid_table.h"

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_values.h"
#include "link/line_use.h"
#include "link/model_hooks.h"
#include "link/pause.h"

namespace {

// The interface needs a moment to fetch a stored frame from the car.
constexpr unsigned freeze_frame_pause_ms = 7;

constexpr std::uint32_t bit(unsigned pid) {
    return 1u << pid;
}

bool is_one_shot(unsigned pid) {
    switch (pid) {
        case obd_supported_pids_pid:
        case obd_monitor_status_pid:
        case obd_o2_sensors_pid:
        case obd_clear_codes_item:
        case obd_trouble_codes_item:
        case obd_vin_item:
        case obd_freeze_frames_item:
            return true;
        default:
            return false;
    }
}

ObdPidRecord* record_of(unsigned pid) {
    return pid < obd_pid_count ? &obd_pid_table()[pid] : nullptr;
}

void invalidate(ObdPidRecord& record) {
    record.set(ObdPidRecord::requested, false);
    record.set(ObdPidRecord::valid, false);
    record.set(ObdPidRecord::answered, false);
}

// False when the turn left the line before the PID's request (its news stay for a later turn).
bool poll_mask_polled(unsigned pid, ObdPidRecord& record) {
    ObdChannel& channel = obd_channel();
    record.set(ObdPidRecord::selected, (channel.enabled_mask & bit(pid)) != 0);
    if ((channel.new_data_mask & bit(pid)) == 0) return true;
    if (turn_leaves()) return false;

    const bool frames_item = pid == obd_freeze_frames_item;
    record.set(ObdPidRecord::answered, !frames_item);
    if (!frames_item) {
        record.set(ObdPidRecord::acknowledged, false);
        record.set(ObdPidRecord::requested, true);
    }
    channel.new_data_mask &= ~bit(pid);

    send_obd_request('R', static_cast<std::uint8_t>(pid));
    const bool good = check_obd_reply_var('R');
    const std::uint8_t* reply = obd_reply();
    const std::size_t length = good ? reply[1] : 0;
    // A reply too short for the PID is no value at all; the old one stays.
    const bool valid = good && obd_reply_covers(pid, length);
    record.set(ObdPidRecord::valid, valid);
    if (valid) {
        decode_obd_pid(pid, record.value, reply + 2, length, false);
    } else if (frames_item) {
        record.set(ObdPidRecord::answered, true);
    }
    return true;
}

// The clear item completes by itself a fixed number of turns after it was selected.
void count_down(ObdPidRecord& record) {
    if (!record.has(ObdPidRecord::selected)) return;
    if (record.countdown-- != 0) return;
    record.countdown = record.reload;
    record.set(ObdPidRecord::requested, true);
    record.set(ObdPidRecord::valid, true);
    record.set(ObdPidRecord::answered, true);
    record.set(ObdPidRecord::acknowledged, false);
    record.set(ObdPidRecord::selected, false);
}

void read_next_freeze_frame() {
    const FreezeFrameReading reading = freeze_frame_reading();
    if (reading.frame_count == reading.next_index) return;
    const auto item = static_cast<std::uint8_t>(obd_freeze_frame_read + reading.next_index);
    if (turn_leaves()) return;
    send_obd_request('R', item);
    link_sleep(freeze_frame_pause_ms);
    const bool checked = check_obd_reply_var('R');
    const std::uint8_t* reply = obd_reply();
    const bool good = checked && reply[1] == freeze_frame_reply_size;
    store_freeze_frame_reply(good, reply + 2, good ? freeze_frame_reply_size : 0);
}

}  // namespace

ObdPidTable& obd_pid_table() {
    static ObdPidTable table;
    return table;
}

void init_obd_pid_table() {
    ObdPidTable& table = obd_pid_table();
    for (unsigned pid = 0; pid < obd_pid_count; ++pid) {
        ObdPidRecord& record = table[pid];
        record.flags = 0;
        // PID 0x02 exists only inside freeze frames.
        record.set(ObdPidRecord::usable, pid != obd_freeze_dtc_pid);
        record.set(ObdPidRecord::one_shot, is_one_shot(pid));
        record.set(ObdPidRecord::mask_polled, pid != obd_clear_codes_item);
        record.reload = pid == obd_clear_codes_item ? obd_clear_turns : 0;
    }
    reset_obd_pid_table();
}

void reset_obd_pid_table() {
    for (ObdPidRecord& record : obd_pid_table()) {
        invalidate(record);
        record.set(ObdPidRecord::acknowledged, true);
        record.countdown = record.reload;
        record.value.fill(0);
    }
    store_supported_pids(obd_pid_table()[obd_supported_pids_pid].value, ObdSupportedPids{});
    store_o2_sensors(obd_pid_table()[obd_o2_sensors_pid].value, ObdO2Sensors{});
}

void ensure_obd_initialised() {
    static const bool done = [] {
        init_obd_pid_table();
        add_model_reset_hook(&obd_stop);
        return true;
    }();
    (void)done;
}

namespace {
// The table must be ready before anything reads it, and a reset of the controller model must
// stop the OBD side; the public entry points call this as well, so it does not hang on the
// order of static initialisation.
[[maybe_unused]] const bool initialised_at_start = (ensure_obd_initialised(), true);
}  // namespace

bool select_obd_pid(unsigned pid, bool on) {
    ensure_obd_initialised();
    ObdPidRecord* record = record_of(pid);
    if (record == nullptr) return false;
    const bool selected = record->has(ObdPidRecord::selected);
    if (selected == on || !record->has(ObdPidRecord::usable)) return selected;

    const bool final_result =
        record->has(ObdPidRecord::one_shot) && record->has(ObdPidRecord::requested);
    record->set(ObdPidRecord::valid, final_result);
    record->set(ObdPidRecord::answered, final_result);
    record->countdown = record->reload;
    record->set(ObdPidRecord::selected, on);
    record->set(ObdPidRecord::acknowledged, true);

    // Clearing the codes makes the old list and frames meaningless; asking for the list again
    // means its frames are to be read again too.
    if (on && pid == obd_clear_codes_item) invalidate(*record_of(obd_trouble_codes_item));
    if (on && (pid == obd_clear_codes_item || pid == obd_trouble_codes_item ||
               pid == obd_freeze_frames_item)) {
        invalidate(*record_of(obd_freeze_frames_item));
    }

    const ObdChannel& channel = obd_channel();
    if (channel.state == ObdState::found && ((channel.enabled_mask & bit(pid)) != 0) != on) {
        send_obd_request(on ? 'S' : 'Q', static_cast<std::uint8_t>(pid));
    }
    return on;
}

bool obd_pid_selected(unsigned pid) {
    const ObdPidRecord* record = record_of(pid);
    return record != nullptr && record->has(ObdPidRecord::selected);
}

std::uint8_t obd_pid_status(unsigned pid) {
    const ObdPidRecord* record = record_of(pid);
    if (record == nullptr || !record->has(ObdPidRecord::usable)) return obd_pid_no_value;
    const bool valid = record->has(ObdPidRecord::valid);
    if (record->has(ObdPidRecord::one_shot) && record->has(ObdPidRecord::requested)) {
        return valid ? obd_pid_valid : obd_pid_no_value;
    }
    if (!record->has(ObdPidRecord::selected)) {
        const FreezeFrameReading reading = freeze_frame_reading();
        const bool frames_pending =
            pid == obd_freeze_frames_item && reading.frame_count != reading.next_index;
        if (!frames_pending) return obd_pid_off;
    }
    if (!record->has(ObdPidRecord::answered)) return obd_pid_waiting;
    return valid ? obd_pid_valid : obd_pid_no_value;
}

bool obd_pid_acknowledged(unsigned pid) {
    const ObdPidRecord* record = record_of(pid);
    return record != nullptr && record->has(ObdPidRecord::acknowledged);
}

bool set_obd_pid_acknowledged(unsigned pid, bool value) {
    if (ObdPidRecord* record = record_of(pid)) record->set(ObdPidRecord::acknowledged, value);
    return value;
}

void obd_poll() {
    ensure_obd_initialised();
    // A turn whose request would have to wait for a late reply leaves the line to a later turn.
    if (obd_channel().on && turn_leaves()) return;
    if (!update_obd_state()) return;
    for (unsigned pid = 0; pid < obd_pid_count; ++pid) {
        ObdPidRecord& record = obd_pid_table()[pid];
        if (!record.has(ObdPidRecord::usable)) continue;
        if (record.has(ObdPidRecord::mask_polled)) {
            if (!poll_mask_polled(pid, record)) return;
        } else {
            count_down(record);
        }
    }
    read_next_freeze_frame();
}
