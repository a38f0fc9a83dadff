// Turns the data bytes of OBD PIDs and items into values and values into texts: the J1979
// scalings, the car's supported-PID mask with the fuel-trim and oxygen-sensor PIDs chosen from
// it, the trouble-code list and the vehicle identification number.
//
// Value areas (20 bytes each) hold, by PID:
//   0x00        supported-PID record: mask (32 bits, bit 31 - p for PID p), short-term trim
//               PID, long-term trim PID, first plain PID (bytes 4, 5, 6; 32 = none)
//   0x01        bytes A, B, C, D
//   0x02        the trouble code that stored a freeze frame: DtcNumber (32 bits), then the code
//               as the car sent it (16 bits, at byte 4)
//   0x03        bytes A and B (fuel systems 1 and 2); 0x12 byte A
//   0x04, 0x06-0x09, 0x0C, 0x0E, 0x10, 0x11     a float
//   0x05, 0x0A, 0x0B, 0x0D, 0x0F                a signed 32-bit number
//   0x13        oxygen-sensor record: sensors present, bank-1 and bank-2 sensor PIDs (32 = none)
//   0x14-0x1B   float voltage, float trim
//   0x1D        the number of codes in the trouble-code list (32 bits)
//   0x1E        17 characters and a terminating zero
//   0x1F        the freeze-frame reading record (freeze_frames.h)
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "diagnostics/obd_pid_table.h"

// A trouble code as a number: 60000 + 10000 x letter (P 0, C 1, B 2, U 3) + its four characters
// weighted 1000, 100, 10 and 1. It is also the text id of the code's description.
using DtcNumber = std::uint32_t;

constexpr std::uint8_t obd_no_pid = 32;
constexpr int obd_max_trouble_codes = 16;
constexpr std::size_t obd_vin_length = 17;

struct ObdSupportedPids {
    std::uint32_t mask = 0;
    std::uint8_t short_trim_pid = obd_no_pid;
    std::uint8_t long_trim_pid = obd_no_pid;
    std::uint8_t first_plain_pid = obd_no_pid;
};

struct ObdO2Sensors {
    std::uint8_t present = 0;  // bit k: the sensor of PID 0x14 + k
    std::uint8_t bank1_pid = obd_no_pid;
    std::uint8_t bank2_pid = obd_no_pid;
};

// Typed views of a value area.
float area_float(const ObdValueArea& area, std::size_t offset);
void set_area_float(ObdValueArea& area, std::size_t offset, float value);
std::int32_t area_int(const ObdValueArea& area, std::size_t offset);
void set_area_int(ObdValueArea& area, std::size_t offset, std::int32_t value);
std::uint32_t area_u32(const ObdValueArea& area, std::size_t offset);
void set_area_u32(ObdValueArea& area, std::size_t offset, std::uint32_t value);
ObdSupportedPids supported_pids_of(const ObdValueArea& area);
void store_supported_pids(ObdValueArea& area, const ObdSupportedPids& pids);
ObdO2Sensors o2_sensors_of(const ObdValueArea& area);
void store_o2_sensors(ObdValueArea& area, const ObdO2Sensors& sensors);

// Trouble codes, from the two bytes the car sends (A << 8 | B).
DtcNumber dtc_number(std::uint16_t code);
// The code as the car means it, hexadecimal characters included ("P0A80").
QString dtc_text(std::uint16_t code);
// Descriptions exist only for codes whose characters are all decimal digits.
bool dtc_has_description(std::uint16_t code);
// The letter and the four decimal digits of a DtcNumber ("P0133").
QString dtc_number_text(DtcNumber number);

// The data bytes a PID or item takes in a reply or a freeze frame: 4 for 0x00 and 0x01; 2 for
// 0x02, 0x03, 0x0C, 0x10 and the oxygen sensors; 1 for the other PIDs and item 0x1F; 0 for the
// clear item, the variable-length items 0x1D and 0x1E and any other number.
std::size_t obd_pid_size(unsigned pid);
// Whether a reply with this many data bytes carries a value of the PID or item.
bool obd_reply_covers(unsigned pid, std::size_t length);

// Decodes the data of one PID or item (length bytes at data) into a value area; frame is true
// inside a freeze frame. Returns the bytes used, never more than length; 0, leaving the area
// alone, when length does not cover the PID.
std::size_t decode_obd_pid(unsigned pid, ObdValueArea& area, const std::uint8_t* data,
                           std::size_t length, bool frame);

// The text of one field of a decoded value (numbers with the locale's decimal separator).
QString format_obd_value(const ObdValueArea& area, unsigned pid, int field);
// "-" while the PID is not selected or waiting, default_text while it has no valid value,
// otherwise the formatted field.
QString obd_pid_text(const QString& default_text, unsigned pid, int field);

ObdSupportedPids obd_supported_pids();
bool obd_pid_supported(unsigned pid);
ObdO2Sensors obd_o2_sensors();
bool obd_o2_present(unsigned pid);
// The value area of a PID (an all-zero area for a number above 0x1F), and its first float.
const ObdValueArea& obd_pid_record(unsigned pid);
float obd_pid_value(unsigned pid);

// The trouble-code list of the last reply.
int obd_dtc_count();
DtcNumber obd_dtc(int index);  // 0 outside the list
std::uint16_t obd_dtc_code(int index);
QString obd_dtc_text(int index);
bool obd_dtc_has_description(int index);
