/*
 * Decodes the data bytes of mode-01 PIDs and of the interface's items into each PID's 20-byte
 * value area in the shared table, and formats those areas back into texts. decode_obd_pid serves
 * both live replies and freeze frames. In a live reply, PID 0x00 also chooses the fuel-trim PIDs
 * and uses send_obd_request to make the interface's trim polling match the car. PIDs 0x00 and 0x13
 * read and write each other's areas to choose the oxygen sensors. The trouble codes live in a
 * static list, their count in item 0x1D's area, and readers clamp that count to the list size.
 */
#include "diagnostics/obd_values.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_texts.h"
#include "platform/format_float.h"

namespace {

// Bit 31 stands for PID 0x00 itself. The car's mask, once shifted down, has no bit for it, so the
// bit is set after decoding.
constexpr std::uint32_t pid_0x00_bit = 1u << 31;
// In this layout bits 3 to 0 are numbers 0x1C to 0x1F. They are marked supported for live data and
// cleared in a freeze frame.
constexpr std::uint32_t item_bits = 0x0Fu;  // items 0x1C-0x1F

// Keeps the raw two bytes, which are needed for the text with hexadecimal characters, next to the
// DtcNumber used as a text id.
struct trouble_code_t {
    std::uint16_t code = 0;
    DtcNumber number = 0;
};
// Entries past the count stored in item 0x1D's area keep codes from earlier replies, so reads go
// through trouble_code_at.
std::array<trouble_code_t, obd_max_trouble_codes>& trouble_codes() {
    static std::array<trouble_code_t, obd_max_trouble_codes> list;
    return list;
}

// Big-endian pair: bytes 0x01, 0x33 give 0x0133.
std::uint16_t code_of(const std::uint8_t* data) {
    return static_cast<std::uint16_t>(data[0] << 8 | data[1]);
}

// Fuel trims and oxygen-sensor trims: -100 % at 0, 0 at 128, +99.2 % at 255.
float trim_percent(std::uint8_t byte) {
    return static_cast<float>((byte - 128) * 100.0 / 128.0);
}

bool supported_by(std::uint32_t mask, unsigned pid) {
    // Bit 31 - pid stands for PID pid, so 0x0C tests bit 19. Numbers of 32 or more are never
    // supported, which also keeps the shift in range.
    if (pid >= obd_pid_count || (mask & (1u << (31 - pid))) == 0) return false;
    // An oxygen-sensor PID must also have its bit set in the present byte of PID 0x13's area.
    return pid < obd_first_o2_pid || pid > obd_last_o2_pid || obd_o2_present(pid);
}

// The first oxygen sensor of bank 1 and the first after it on bank 2, from what the car reports
// live; a choice that finds nothing stays as it was.
void choose_o2_sensors(ObdValueArea& area) {
    ObdO2Sensors sensors = o2_sensors_of(area);
    for (unsigned pid = obd_first_o2_pid; pid <= obd_last_o2_pid; ++pid) {
        if (!obd_pid_supported(pid)) continue;
        sensors.bank1_pid = static_cast<std::uint8_t>(pid);
        // Bank 2's search starts at 0x18, or just after bank 1 when bank 1 is already 0x18 or
        // later. Example: bank 1 at 0x14 with 0x15 and 0x19 supported gives bank 2 = 0x19.
        for (unsigned p2 = std::max(0x18u, pid + 1); p2 <= obd_last_o2_pid; ++p2) {
            if (obd_pid_supported(p2)) {
                sensors.bank2_pid = static_cast<std::uint8_t>(p2);
                break;
            }
        }
        // Only the first supported PID becomes bank 1; the outer loop only finds it.
        break;
    }
    store_o2_sensors(area, sensors);
}

// The interface polls a trim PID exactly while the car supports it. Returns true when it was
// just told to start.
bool match_polling(unsigned pid, std::uint32_t mask) {
    const bool supported = supported_by(mask, pid);
    // The interface's enabled mask uses bit pid, so PID 0x00 is bit 0. The supported mask uses bit
    // 31 - pid.
    const bool polled = (obd_channel().enabled_mask & (1u << pid)) != 0;
    if (supported == polled) return false;
    // A request is sent only on a mismatch, so calling this again with the same mask sends
    // nothing.
    send_obd_request(supported ? 'S' : 'Q', static_cast<std::uint8_t>(pid));
    return supported;
}

void decode_supported_pids_live(ObdValueArea& area, std::uint32_t mask) {
    ObdSupportedPids pids = supported_pids_of(area);
    // The local mask is still just the car's bits; the PID 0x00 and item bits are added only at
    // the end.
    pids.mask = mask;
    // Until the car's own sensor report arrives, every sensor counts as present.
    ObdValueArea& o2_area = obd_pid_table()[obd_o2_sensors_pid].value;
    // Only the present byte is overwritten; the chosen bank-1 and bank-2 PIDs keep their values.
    ObdO2Sensors sensors = o2_sensors_of(o2_area);
    sensors.present = 0xFF;
    store_o2_sensors(o2_area, sensors);

    // Bank 1 is preferred. When the car supports neither bank, the choice read from the area stays
    // as it was.
    if (supported_by(mask, obd_short_trim_bank1_pid)) {
        pids.short_trim_pid = obd_short_trim_bank1_pid;
    } else if (supported_by(mask, obd_short_trim_bank2_pid)) {
        pids.short_trim_pid = obd_short_trim_bank2_pid;
    }
    if (supported_by(mask, obd_long_trim_bank1_pid)) {
        pids.long_trim_pid = obd_long_trim_bank1_pid;
    } else if (supported_by(mask, obd_long_trim_bank2_pid)) {
        pids.long_trim_pid = obd_long_trim_bank2_pid;
    }
    const ObdPidTable& table = obd_pid_table();
    // The first plain PID is the lowest number that is usable, not one-shot and supported by the
    // car.
    for (unsigned pid = 0; pid < obd_pid_count; ++pid) {
        const ObdPidRecord& record = table[pid];
        if (record.has(ObdPidRecord::usable) && !record.has(ObdPidRecord::one_shot) &&
            supported_by(mask, pid)) {
            pids.first_plain_pid = static_cast<std::uint8_t>(pid);
            break;
        }
    }

    // Bank 2 is brought in line unless bank 1 has just been told to start, in which case bank 2's
    // polling is left untouched.
    if (!match_polling(obd_short_trim_bank1_pid, mask)) {
        match_polling(obd_short_trim_bank2_pid, mask);
    }
    if (!match_polling(obd_long_trim_bank1_pid, mask)) {
        match_polling(obd_long_trim_bank2_pid, mask);
    }
    // Without trims the interface polls at least one plain PID, so the link shows data.
    if (pids.short_trim_pid == obd_no_pid && pids.long_trim_pid == obd_no_pid &&
        pids.first_plain_pid < obd_pid_count &&
        (obd_channel().enabled_mask & (1u << pids.first_plain_pid)) == 0) {
        send_obd_request('S', pids.first_plain_pid);
    }

    // PID 0x00 and the four items are marked supported whatever the car reports, so
    // obd_pid_supported accepts them.
    pids.mask |= pid_0x00_bit | item_bits;
    store_supported_pids(area, pids);
    // The sensor choice is made here only when 0x13 already holds a valid report; case 0x13 checks
    // PID 0x00 the other way round, so whichever of the two arrives second makes the choice.
    if (obd_pid_status(obd_o2_sensors_pid) == obd_pid_valid) choose_o2_sensors(o2_area);
}

void decode_trouble_codes(ObdValueArea& area, const std::uint8_t* data, std::size_t length) {
    // Two bytes per code, at most 16: 5 bytes give 2 codes and the odd byte is ignored.
    const std::size_t most = std::min<std::size_t>(length / 2, obd_max_trouble_codes);
    std::size_t count = 0;
    for (; count < most; ++count) {
        const std::uint16_t code = code_of(data + 2 * count);
        if (code == 0) break;  // a zero code ends the list
        trouble_codes()[count] = {code, dtc_number(code)};
    }
    // Only the count is written to the area; list slots past it are not cleared.
    set_area_u32(area, 0, static_cast<std::uint32_t>(count));
}

std::size_t decode_vin(ObdValueArea& area, const std::uint8_t* data, std::size_t length) {
    auto alphanumeric = [](std::uint8_t c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    // Leading bytes that are not ASCII letters or digits are skipped but still counted as used: 20
    // bytes with 3 such bytes copy 17 and return 20.
    std::size_t start = 0;
    while (start < length && !alphanumeric(data[start])) ++start;
    const std::size_t n = std::min(obd_vin_length, length - start);
    // Zeroes the first 18 bytes, so a shorter VIN is still zero-terminated within the 20-byte
    // area.
    std::fill(area.begin(), area.begin() + obd_vin_length + 1, 0);
    std::copy_n(data + start, n, area.begin());
    return start + n;
}

// The text of the first set bit among `bits` bits of a status byte, texts from `first` on.
QString status_text(std::uint8_t byte, int bits, int first) {
    // The lowest set bit wins: fuel byte 0x06 gives the text of bit 1.
    for (int b = 0; b < bits; ++b) {
        if (byte & (1u << b)) return FuelSystemStatusTexts[first + b];
    }
    return FuelSystemStatusTexts[fuel_system_status_text_count - 1];
}

// A value kept in the area's bytes at offset, in the machine's own layout.
template <class T>
T area_value(const ObdValueArea& area, std::size_t offset) {
    T value;
    std::memcpy(&value, area.data() + offset, sizeof value);
    return value;
}
template <class T>
void set_area_value(ObdValueArea& area, std::size_t offset, T value) {
    std::memcpy(area.data() + offset, &value, sizeof value);
}

}  // namespace

float area_float(const ObdValueArea& area, std::size_t offset) {
    return area_value<float>(area, offset);
}
void set_area_float(ObdValueArea& area, std::size_t offset, float value) {
    set_area_value(area, offset, value);
}
std::int32_t area_int(const ObdValueArea& area, std::size_t offset) {
    return area_value<std::int32_t>(area, offset);
}
void set_area_int(ObdValueArea& area, std::size_t offset, std::int32_t value) {
    set_area_value(area, offset, value);
}
std::uint32_t area_u32(const ObdValueArea& area, std::size_t offset) {
    return area_value<std::uint32_t>(area, offset);
}
void set_area_u32(ObdValueArea& area, std::size_t offset, std::uint32_t value) {
    set_area_value(area, offset, value);
}

ObdSupportedPids supported_pids_of(const ObdValueArea& area) {
    return {area_u32(area, 0), area[4], area[5], area[6]};
}

void store_supported_pids(ObdValueArea& area, const ObdSupportedPids& pids) {
    set_area_u32(area, 0, pids.mask);
    area[4] = pids.short_trim_pid;
    area[5] = pids.long_trim_pid;
    area[6] = pids.first_plain_pid;
}

ObdO2Sensors o2_sensors_of(const ObdValueArea& area) {
    return {area[0], area[1], area[2]};
}

void store_o2_sensors(ObdValueArea& area, const ObdO2Sensors& sensors) {
    area[0] = sensors.present;
    area[1] = sensors.bank1_pid;
    area[2] = sensors.bank2_pid;
}

DtcNumber dtc_number(std::uint16_t code) {
    // Example: 0x0133 gives 60000 + 100 + 30 + 3 = 60133 (P0133). 0x4123 has a >> 6 = 1, giving
    // 70123 (C0123).
    const unsigned a = code >> 8, b = code & 0xFF;
    return 60000 + 10000 * (a >> 6) + 1000 * ((a >> 4) & 3) + 100 * (a & 0x0F) + 10 * (b >> 4) +
           (b & 0x0F);
}

QString dtc_text(std::uint16_t code) {
    static const char letters[] = "PCBU";
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    // The top two bits pick the letter and the next two the first digit (0-3). Three hexadecimal
    // digits follow, so 0x4123 gives "C0123".
    text += QLatin1Char(letters[code >> 14]);
    text += QLatin1Char(digits[(code >> 12) & 0x3]);
    text += QLatin1Char(digits[(code >> 8) & 0xF]);
    text += QLatin1Char(digits[(code >> 4) & 0xF]);
    text += QLatin1Char(digits[code & 0xF]);
    return text;
}

bool dtc_has_description(std::uint16_t code) {
    // Only the last three characters need checking, because the first is always 0 to 3.
    return ((code >> 8) & 0xF) <= 9 && ((code >> 4) & 0xF) <= 9 && (code & 0xF) <= 9;
}

QString dtc_number_text(DtcNumber number) {
    static const char letters[] = "PCBU";
    const DtcNumber letter = number / 10000;
    // Only numbers from 60000 to 99999 have a letter; any other number gives an empty text.
    if (letter < 6 || letter > 9) return {};
    QString text;
    text += QLatin1Char(letters[letter - 6]);
    // Takes the digits for 1000, 100, 10 and 1: 70123 gives C, then 0, 1, 2, 3.
    for (DtcNumber weight = 1000; weight > 0; weight /= 10) {
        text += QLatin1Char(static_cast<char>('0' + number / weight % 10));
    }
    return text;
}

std::size_t obd_pid_size(unsigned pid) {
    switch (pid) {
        case 0x00:
        case 0x01:
            return 4;
        case 0x02:
        case 0x03:
        case 0x0C:
        case 0x10:
            return 2;
        case obd_freeze_frames_item:
            return 1;
        default:
            if (pid >= obd_first_o2_pid && pid <= obd_last_o2_pid) return 2;
            // Unlisted numbers below 0x14 take one byte. 0x1C to 0x1E and anything above 0x1F take
            // 0.
            return pid < obd_o2_sensors_pid + 1 ? 1 : 0;
    }
}

bool obd_reply_covers(unsigned pid, std::size_t length) {
    if (pid == obd_trouble_codes_item) return true;  // no data: no codes stored
    if (pid == obd_vin_item) return length > 0;
    const std::size_t size = obd_pid_size(pid);
    // A size of 0 is never covered, so the clear item and unknown numbers never get a value from a
    // reply.
    return size > 0 && length >= size;
}

std::size_t decode_obd_pid(unsigned pid, ObdValueArea& area, const std::uint8_t* data,
                           std::size_t length, bool frame) {
    const std::size_t size = obd_pid_size(pid);
    // Variable-length items have size 0, so this test never rejects them.
    if (length < size) return 0;
    // Bytes beyond the PID's size are read as 0 instead of being read from data.
    const std::uint8_t a = size > 0 ? data[0] : 0;
    const std::uint8_t b = size > 1 ? data[1] : 0;
    switch (pid) {
        case 0x00: {
            // The car puts PID 0x01 in bit 31. Shifting right by one moves it to bit 30, which
            // matches bit 31 - p, and drops the bit of PID 0x20.
            const std::uint32_t mask =
                (std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                 std::uint32_t{data[2]} << 8 | data[3]) >>
                1;
            if (frame) {
                ObdSupportedPids pids;
                // A freeze frame gets a fresh record with no trim or plain-PID choice and no
                // request to the interface.
                pids.mask = (mask | pid_0x00_bit) & ~item_bits;
                store_supported_pids(area, pids);
            } else {
                decode_supported_pids_live(area, mask);
            }
            break;
        }
        case 0x01:
            std::copy_n(data, 4, area.begin());
            break;
        case 0x02: {
            const std::uint16_t code = code_of(data);
            // The DtcNumber serves the description lookup, and the raw bytes at 4 and 5 serve the
            // hexadecimal text.
            set_area_u32(area, 0, dtc_number(code));
            area[4] = static_cast<std::uint8_t>(code >> 8);
            area[5] = static_cast<std::uint8_t>(code & 0xFF);
            break;
        }
        case 0x03:
            area[0] = a;
            area[1] = b;
            break;
        case 0x04:
        case 0x11:
            // Percent of 255: byte 255 gives 100, and 128 gives about 50.2.
            set_area_float(area, 0, static_cast<float>(a * 100.0 / 255.0));
            break;
        case 0x05:
        case 0x0F:
            // Offset of 40: byte 0 gives -40, and 130 gives 90.
            set_area_int(area, 0, a - 40);
            break;
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
            set_area_float(area, 0, trim_percent(a));
            break;
        case 0x0A:
            // Three per count, so the range is 0 to 765.
            set_area_int(area, 0, a * 3);
            break;
        case 0x0B:
        case 0x0D:
            set_area_int(area, 0, a);
            break;
        case 0x0C:
            // Quarter units: bytes 0x1A, 0xF8 give 6904 / 4 = 1726.
            set_area_float(area, 0, static_cast<float>((a * 256 + b) * 0.25));
            break;
        case 0x0E:
            // Half a unit per count, offset by 64: byte 128 gives 0.
            set_area_float(area, 0, static_cast<float>(a * 0.5 - 64.0));
            break;
        case 0x10:
            // Hundredths: bytes 0x01, 0xF4 give 5.00.
            set_area_float(area, 0, static_cast<float>((a * 256 + b) * 0.01));
            break;
        case 0x12:
            area[0] = a;
            break;
        case 0x13:
            area[0] = a;
            if (frame || obd_pid_status(obd_supported_pids_pid) == obd_pid_valid) {
                choose_o2_sensors(area);
            }
            break;
        case obd_trouble_codes_item:
            decode_trouble_codes(area, data, length);
            // The whole reply counts as used, whether or not a zero code ended the list.
            return length;
        case obd_vin_item:
            return decode_vin(area, data, length);
        case obd_freeze_frames_item:
            start_freeze_frame_reading(area, a);
            break;
        default:
            if (pid >= obd_first_o2_pid && pid <= obd_last_o2_pid) {
                // Byte A in steps of 0.005, so 0 to 1.275; byte B is scaled like the fuel trims.
                set_area_float(area, 0, static_cast<float>(a * 0.005));
                set_area_float(area, 4, trim_percent(b));
            }
            break;
    }
    return size;
}

QString format_obd_value(const ObdValueArea& area, unsigned pid, int field) {
    switch (pid) {
        case 0x03:
            // Fields 1 and 2 are fuel systems 1 and 2 (bytes A and B); any other field gives an
            // empty text.
            if (field == 1 || field == 2)
                return status_text(area[field - 1], fuel_system_state_count, 0);
            return {};
        case 0x04:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0C:
        case 0x10:
        case 0x11:
            return format_float("#0.00", area_float(area, 0));
        case 0x05:
        case 0x0A:
        case 0x0B:
        case 0x0D:
        case 0x0F:
            return format_float("#0", area_int(area, 0));
        case 0x0E:
            return format_float("#0.0", area_float(area, 0));
        case 0x12:
            return status_text(area[0], secondary_air_state_count, first_secondary_air_text);
        case obd_vin_item: {
            // Stops at the first zero, so a VIN shorter than 17 characters carries no trailing
            // zeros.
            const auto end = std::find(area.begin(), area.begin() + obd_vin_length, 0);
            return QString::fromLatin1(reinterpret_cast<const char*>(area.data()),
                                       end - area.begin());
        }
        default:
            if (pid >= obd_first_o2_pid && pid <= obd_last_o2_pid) {
                if (field == 1) return format_float("0.000", area_float(area, 0));
                if (field == 2) return format_float("#0.00", area_float(area, 4));
            }
            return {};
    }
}

QString obd_pid_text(const QString& default_text, unsigned pid, int field) {
    switch (obd_pid_status(pid)) {
        case obd_pid_valid:
            return format_obd_value(obd_pid_record(pid), pid, field);
        case obd_pid_no_value:
            return default_text;
        default:
            return QStringLiteral("-");
    }
}

ObdSupportedPids obd_supported_pids() {
    return supported_pids_of(obd_pid_table()[obd_supported_pids_pid].value);
}

bool obd_pid_supported(unsigned pid) {
    return supported_by(obd_supported_pids().mask, pid);
}

ObdO2Sensors obd_o2_sensors() {
    return o2_sensors_of(obd_pid_table()[obd_o2_sensors_pid].value);
}

bool obd_o2_present(unsigned pid) {
    if (pid < obd_first_o2_pid || pid > obd_last_o2_pid) return false;
    return (obd_o2_sensors().present >> (pid - obd_first_o2_pid)) & 1u;
}

const ObdValueArea& obd_pid_record(unsigned pid) {
    static const ObdValueArea none{};
    // A number past 0x1F gets a shared all-zero area, so callers need no range check.
    return pid < obd_pid_count ? obd_pid_table()[pid].value : none;
}

float obd_pid_value(unsigned pid) {
    // Meaningful only for PIDs whose area starts with a float.
    return area_float(obd_pid_record(pid), 0);
}

int obd_dtc_count() {
    const std::uint32_t count = area_u32(obd_pid_record(obd_trouble_codes_item), 0);
    // Clamped, so a larger stored count cannot index past the 16-entry list.
    return static_cast<int>(std::min<std::uint32_t>(count, obd_max_trouble_codes));
}

namespace {
const trouble_code_t* trouble_code_at(int index) {
    // An index at or above the current count is rejected, so entries kept from earlier replies are
    // never returned.
    if (index < 0 || index >= obd_dtc_count()) return nullptr;
    return &trouble_codes()[static_cast<std::size_t>(index)];
}
}  // namespace

DtcNumber obd_dtc(int index) {
    const trouble_code_t* code = trouble_code_at(index);
    return code ? code->number : 0;
}

std::uint16_t obd_dtc_code(int index) {
    const trouble_code_t* code = trouble_code_at(index);
    return code ? code->code : 0;
}

QString obd_dtc_text(int index) {
    const trouble_code_t* code = trouble_code_at(index);
    return code ? dtc_text(code->code) : QString();
}

bool obd_dtc_has_description(int index) {
    const trouble_code_t* code = trouble_code_at(index);
    return code != nullptr && dtc_has_description(code->code);
}
