// The car's OBD data, read item by item: the SAE J1979 mode-01 PIDs 0x00 to 0x1B and four items
// of the interface's own (clear the trouble codes, the trouble-code list, the vehicle
// identification number, the stored freeze frames). The interface polls the car; the program
// tells it what to poll, learns from each status poll which items hold new data and fetches
// that data, one OBD turn at a time.
#pragma once

#include <array>
#include <cstdint>

// The decoded data of one PID or item; its layout per PID is that of obd_values.h.
using ObdValueArea = std::array<std::uint8_t, 20>;

struct ObdPidRecord {
    enum Flag : std::uint8_t {
        usable = 0x01,        // the number can be read at all
        one_shot = 0x02,      // read once on request; the result stays valid without polling
        mask_polled = 0x04,   // fetched when the interface's new-data mask marks it
        requested = 0x08,     // a reply has been asked for since the last reset or invalidation
        answered = 0x10,      // the last request has been answered or given up
        valid = 0x20,         // the value area holds a good value
        acknowledged = 0x40,  // cleared when a new result arrives; its consumer sets it again
        selected = 0x80,      // being polled (mirrors the interface's enabled mask)
    };

    std::uint8_t flags = 0;
    std::int32_t countdown = 0;  // OBD turns until a timed item completes
    std::int32_t reload = 0;
    ObdValueArea value{};

    bool has(Flag flag) const { return (flags & flag) != 0; }
    void set(Flag flag, bool on) {
        flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
    }
};

constexpr unsigned obd_pid_count = 32;
using ObdPidTable = std::array<ObdPidRecord, obd_pid_count>;
ObdPidTable& obd_pid_table();

// PIDs and items the program refers to by number.
constexpr unsigned obd_supported_pids_pid = 0x00;
constexpr unsigned obd_monitor_status_pid = 0x01;
constexpr unsigned obd_freeze_dtc_pid = 0x02;
constexpr unsigned obd_fuel_system_pid = 0x03;
constexpr unsigned obd_short_trim_bank1_pid = 0x06;
constexpr unsigned obd_long_trim_bank1_pid = 0x07;
constexpr unsigned obd_short_trim_bank2_pid = 0x08;
constexpr unsigned obd_long_trim_bank2_pid = 0x09;
constexpr unsigned obd_secondary_air_pid = 0x12;
constexpr unsigned obd_o2_sensors_pid = 0x13;
constexpr unsigned obd_first_o2_pid = 0x14;
constexpr unsigned obd_last_o2_pid = 0x1B;
constexpr unsigned obd_clear_codes_item = 0x1C;
constexpr unsigned obd_trouble_codes_item = 0x1D;
constexpr unsigned obd_vin_item = 0x1E;
constexpr unsigned obd_freeze_frames_item = 0x1F;
// 'R' with this plus n reads stored freeze frame n.
constexpr unsigned obd_freeze_frame_read = 0x80;
// Turns between selecting the clear item and its completion, less one.
constexpr int obd_clear_turns = 10;

enum ObdPidStatus : std::uint8_t {
    obd_pid_off = 0,        // not selected
    obd_pid_valid = 1,      // a valid value
    obd_pid_no_value = 2,   // no valid value (also for a number that cannot be read)
    obd_pid_waiting = 255,  // waiting for data
};

// Sets the fixed flags and reloads, clears every selection and resets the table. Runs once at
// program start (ensure_obd_initialised); callable again to start over.
void init_obd_pid_table();
// Forgets every result and the fuel-trim and oxygen-sensor choices; selections stay.
void reset_obd_pid_table();
// Runs init_obd_pid_table and hooks obd_stop into the controller-model reset, once.
void ensure_obd_initialised();

// Starts or stops polling a PID or item; returns the selected flag as it now is.
bool select_obd_pid(unsigned pid, bool on);
bool obd_pid_selected(unsigned pid);
std::uint8_t obd_pid_status(unsigned pid);
bool obd_pid_acknowledged(unsigned pid);
bool set_obd_pid_acknowledged(unsigned pid, bool value);

// One OBD turn: a status poll, then a read of every PID or item with new data, then at most one
// freeze frame.
void obd_poll();
