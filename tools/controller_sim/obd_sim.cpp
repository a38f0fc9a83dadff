/*
 * Simulates the controller's OBD interface. Framing helpers build and check 4-byte requests and
 * checksummed replies, and obd_sim_t answers each request from a small state machine. handle
 * dispatches on the request code: 'P' selects a protocol or asks for status, version or pressures,
 * 'S' and 'Q' set and clear bits in the enabled mask, and 'R' reads an item or a freeze frame.
 * Status polls move the link from searching to found or no link, mark continuously polled items
 * fresh in new_data, and age pending codes, while reads clear new_data bits and drop one-shot
 * items from enabled. Car data comes back only after a protocol is selected and enough status
 * polls have passed; until then reads answer with empty replies.
 */
#include "controller_sim/obd_sim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controller_sim/sim_core.h"

namespace sim {

namespace {

// Items run from 0 to 31 (obd_item_count is 32), so every shift stays inside 32 bits.
constexpr std::uint32_t bit(int item) {
    return 1u << item;
}

// Items the interface reads once and then drops from its enabled mask.
constexpr std::uint32_t one_shot_items = bit(0x00) | bit(0x01) | bit(0x13) |
                                         bit(obd_trouble_codes) | bit(obd_vin) |
                                         bit(obd_freeze_frames);
// What the interface starts polling by itself once it has found the car.
constexpr std::uint32_t found_items = bit(0x00) | bit(0x13) | bit(obd_vin);
// Status polls for which a clear request stays in the enabled mask.
constexpr int clear_polls = 3;

// J1979 data sizes of PIDs 0x00-0x1B.
constexpr int pid_size(int pid) {
    // PID 0x00 gives 4, PID 0x0C gives 2 and PID 0x05 gives 1. Summed over PIDs 0x00 to 0x1B the
    // sizes come to 46.
    if (pid <= 0x01) return 4;
    if (pid == 0x02 || pid == 0x03 || pid == 0x0C || pid == 0x10) return 2;
    if (pid >= 0x14 && pid <= 0x1B) return 2;
    return 1;
}

void put_be32(bytes_t& out, std::uint32_t value) {
    // Most significant byte first: 0x80000001 becomes 80 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Produces the reason followed by the four request bytes in hex; snprintf cuts the text to 95
// characters if the reason is long.
std::string hex_note(const char* what, const obd_request_t& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %02X %02X %02X %02X", what, r[0], r[1], r[2], r[3]);
    return text;
}

}  // namespace

// The cast keeps the check byte mod 256: 'P' (0x50) with 0x20 gives 0x1A + 0x50 + 0x20 = 0x8A, so
// the request is 50 20 8A 25.
obd_request_t make_obd_request(char code, std::uint8_t parameter) {
    const std::uint8_t c = std::uint8_t(code);
    return {c, parameter, std::uint8_t(obd_seed + c + parameter), obd_terminator};
}

// Reads w[0] to w[3], so the caller must supply four bytes. A request is accepted only when both
// the terminator and the check byte match.
bool is_obd_request(const std::uint8_t* w) {
    return w[3] == obd_terminator && std::uint8_t(obd_seed + w[0] + w[1]) == w[2];
}

bytes_t obd_fixed_reply(char code, const bytes_t& data) {
    // Sized once for the code, the data, the sum and the terminator.
    bytes_t out;
    out.reserve(1 + data.size() + 2);
    out.push_back(std::uint8_t(code));
    out.insert(out.end(), data.begin(), data.end());
    // The check is computed over the code byte and the data before the check itself is appended,
    // so it never covers itself or the terminator.
    out.push_back(byte_sum(out.data(), out.size(), obd_seed));
    out.push_back(obd_terminator);
    return out;
}

// A variable-length reply is a fixed one whose data starts with its own length.
bytes_t obd_var_reply(char code, const bytes_t& data) {
    // The length byte is data.size() cut to 8 bits, which is why read caps its data at 255 bytes.
    // For data {A, B}, the fixed reply carries {2, A, B}.
    bytes_t counted{std::uint8_t(data.size())};
    counted.insert(counted.end(), data.begin(), data.end());
    return obd_fixed_reply(code, counted);
}

bytes_t pack_freeze_frame(std::uint16_t dtc, const std::map<std::uint8_t, bytes_t>& pids) {
    bytes_t frame;
    frame.reserve(freeze_frame_size);
    std::uint32_t mask = 0;
    for (const auto& [pid, data] : pids)
        if (pid >= 0x01 && pid <= 0x1B && !data.empty()) mask |= 0x80000000u >> (pid - 1);
    mask |= 0x80000000u >> (0x02 - 1);  // a frame always carries the code that stored it
    // Each PID is written at its pid_size. Data that is missing is filled with zeros and data that
    // is too long is cut off, so every frame has the same layout. A 0x02 entry in pids is replaced
    // by the code.
    for (int pid = 0; pid <= 0x1B; ++pid) {
        bytes_t data;
        if (pid == 0x00) {
            put_be32(data, mask);
        } else if (pid == 0x02) {
            data = {std::uint8_t(dtc >> 8), std::uint8_t(dtc & 0xFF)};
        } else if (auto it = pids.find(std::uint8_t(pid)); it != pids.end()) {
            data = it->second;
        }
        data.resize(std::size_t(pid_size(pid)), 0);
        frame.insert(frame.end(), data.begin(), data.end());
    }
    // The PIDs fill 46 bytes, so this only appends the single zero spare byte needed to reach 47.
    frame.resize(freeze_frame_size, 0);
    return frame;
}

std::uint16_t dtc_from_text(const std::string& text) {
    // The letter's place in "PCBU" gives the top two bits, the digit 0-3 the next two, and three
    // hex digits the low twelve: "C0420" gives 1 << 14 | 0x420 = 0x4420.
    static const char letters[] = "PCBU";
    if (text.size() != 5) return 0;
    const char* letter = std::strchr(letters, std::toupper(static_cast<unsigned char>(text[0])));
    // strchr finds the string's own terminator when the first character is 0, so a null result and
    // a terminator match are both refused.
    if (letter == nullptr || *letter == 0) return 0;
    if (text[1] < '0' || text[1] > '3') return 0;
    unsigned code = unsigned(letter - letters) << 14 | unsigned(text[1] - '0') << 12;
    for (int i = 2; i < 5; ++i) {
        const char c = char(std::toupper(static_cast<unsigned char>(text[i])));
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return 0;
        // i = 2, 3 and 4 shift by 8, 4 and 0.
        code |= digit << (4 * (4 - i));
    }
    return std::uint16_t(code);
}

std::uint16_t obd_pressure_raw(double bar) {
    // Inverts bar = raw * 5 / 2046 + 0.1 and rounds: 1.20 bar gives 1.1 * 409.2 = 450.12, so 450,
    // and 0.40 bar gives 122.76, so 123. Pressures below 0.1 bar clamp to 0.
    const double raw = std::round((bar - 0.1) * 2046.0 / 5.0);
    return std::uint16_t(std::clamp(raw, 0.0, 65535.0));
}

obd_sim_t::obd_sim_t() {
    pids[0x01] = {0x00, 0x07, 0x65, 0x00};  // no codes, lamp off, monitors complete
    pids[0x03] = {0x02, 0x00};              // closed loop
    pids[0x04] = {0x33};                    // 20 % load
    pids[0x05] = {0x7B};                    // 83 °C
    pids[0x06] = {0x81};                    // +0.78 %
    pids[0x07] = {0x7D};                    // -2.34 %
    pids[0x0B] = {0x22};                    // 34 kPa
    pids[0x0C] = {0x0C, 0xD0};              // 820 rpm
    pids[0x0D] = {0x00};                    // standing
    pids[0x0E] = {0x8C};                    // 6° before top dead centre
    pids[0x0F] = {0x32};                    // 10 °C intake air
    pids[0x10] = {0x01, 0x2C};              // 3.00 g/s
    pids[0x11] = {0x26};                    // 14.9 % throttle
    pids[0x13] = {0x03};                    // bank 1 sensors 1 and 2
    pids[0x14] = {0x5A, 0x80};              // 0.450 V
    pids[0x15] = {0x8C, 0xFF};              // 0.700 V, sensor not used for trim
    const char* number = "TMBZZZ1Z0X2000001";
    // With the count byte in front, the stored number is 18 bytes long.
    vin = {0x01};  // a CAN car puts the item count before the number
    vin.insert(vin.end(), number, number + 17);
    pressures = {obd_pressure_raw(1.20), obd_pressure_raw(0.40)};
}

bytes_t obd_sim_t::pid_data(std::uint8_t pid) const {
    // PID 0x00 is always made from the other PIDs; any PID at 0x1C or above comes back empty, as
    // unsupported.
    if (pid == 0x00) return supported_mask();
    if (pid >= pids.size()) return {};
    bytes_t data = pids[pid];
    if (pid == 0x01 && !data.empty()) {
        // Byte A: the number of stored codes and the warning lamp.
        const std::size_t count = std::min<std::size_t>(trouble_codes.size(), 0x7F);
        // Byte A always follows the current trouble_codes, whatever the stored PID 0x01 data says:
        // 3 codes give 0x83, and none gives 0x00.
        data[0] = std::uint8_t(count | (count ? 0x80 : 0x00));
    }
    return data;
}

std::map<std::uint8_t, bytes_t> obd_sim_t::car_pids() const {
    std::map<std::uint8_t, bytes_t> out;
    // Going through pid_data means PID 0x01 in a freeze frame reflects the codes stored at the
    // moment the frame is taken.
    for (std::uint8_t pid = 0x01; pid < pids.size(); ++pid)
        if (!pids[pid].empty()) out[pid] = pid_data(pid);
    return out;
}

bytes_t obd_sim_t::supported_mask() const {
    std::uint32_t mask = 0;
    for (std::size_t pid = 1; pid < pids.size(); ++pid)
        if (!pids[pid].empty()) mask |= 0x80000000u >> (pid - 1);
    // 0x80000000 >> 27 is bit 4, which stands for PID 0x1C.
    mask |= 0x80000000u >> (0x1C - 1);  // the OBD standard the car follows
    mask |= 0x1u;                       // PIDs above 0x20 exist
    bytes_t data;
    put_be32(data, mask);
    return data;
}

std::optional<bytes_t> obd_sim_t::handle(const obd_request_t& r, std::string* note) {
    auto ignore = [&](const char* why) -> std::optional<bytes_t> {
        // Records why the request went unanswered, together with its bytes, whenever the caller
        // asked for a note.
        if (note) *note = hex_note(why, r);
        return std::nullopt;
    };
    // Checked before everything else, so even the version request gets no answer while the
    // interface is silent.
    if (loss == obd_loss_t::silent) return ignore("OBD interface silent");
    const char code = char(r[0]);
    const std::uint8_t p = r[1];
    if (!present) {
        // The controller knows it has no interface and says so; everything else goes nowhere.
        if (code == 'P' && p == 0x21) return obd_fixed_reply('S', {'N', 0, 0, 0});
        return ignore("no OBD interface");
    }
    switch (code) {
        case 'P':
            // A protocol number 0-9 is taken without any reply; the status poll (0x20) is what
            // reports the search result.
            if (p <= 9) {
                select_protocol(p);
                return std::nullopt;
            }
            if (p == 0x20) return status_reply();
            if (p == 0x21) {
                // The version reply starts with 0x20. The reply for a missing interface has 'N' in
                // that place.
                return obd_fixed_reply('S', {0x20, sw_version, sw_revision, hw_version});
            }
            if (p == 0x22) {
                return obd_var_reply(
                    'R', {std::uint8_t(pressures[0] >> 8), std::uint8_t(pressures[0] & 0xFF),
                          std::uint8_t(pressures[1] >> 8), std::uint8_t(pressures[1] & 0xFF)});
            }
            return ignore("unknown OBD interface request");
        case 'S':
            // Range checked against obd_item_count so that bit(p) stays inside the 32-bit masks.
            if (p >= obd_item_count) return ignore("OBD item out of range");
            start(p);
            return std::nullopt;
        case 'Q':
            if (p >= obd_item_count) return ignore("OBD item out of range");
            enabled &= ~bit(p);
            new_data &= ~bit(p);
            return std::nullopt;
        case 'R':
            // Parameters from 0x80 up address freeze frames, so 0x81 reads frame 1. Lower values
            // go to read, which checks the range itself.
            if (p >= 0x80) return read_freeze_frame(p - 0x80);
            return read(p, note);
        default:
            return ignore("unknown OBD request code");
    }
}

void obd_sim_t::select_protocol(std::uint8_t p) {
    // Any protocol change clears both masks and the clear countdown. Protocol 0 switches the link
    // off and is not recorded; any other protocol is appended to protocols_tried, even a repeat,
    // and starts a new search.
    protocol = p;
    enabled = new_data = 0;
    clear_polls_left_ = 0;
    if (p == 0) {
        link_ = link_t::off;
        return;
    }
    protocols_tried.push_back(p);
    link_ = link_t::searching;
    search_left_ = search_polls;
}

void obd_sim_t::start(std::uint8_t item) {
    enabled |= bit(item);
    // Stored codes, pending codes, frames and frame failures are wiped, and clears is counted,
    // only while the link is found. Otherwise only the bit and the countdown are set.
    if (item == obd_clear_codes) {
        clear_polls_left_ = clear_polls;
        if (link_ == link_t::found) {
            trouble_codes.clear();
            pending_codes.clear();
            pending_age_ = 0;
            freeze_frames.clear();
            frame_failures.clear();
            ++clears;
        }
        return;
    }
    // One-shot items are fresh at once. Continuously polled items become fresh at the next status
    // poll instead.
    if (one_shot_items & bit(item)) new_data |= bit(item);
}

bytes_t obd_sim_t::status_reply() {
    if (link_ == link_t::searching) {
        // With search_polls 2, the first two polls report searching and the third decides. A
        // car_protocol of 0 can never match, because selecting protocol 0 turns the link off
        // instead of starting a search.
        if (search_left_ > 0) {
            --search_left_;
        } else if (protocol == car_protocol && loss != obd_loss_t::no_link) {
            link_ = link_t::found;
            enabled |= found_items;
            new_data |= found_items;
        } else {
            link_ = link_t::no_link;
        }
    } else if (link_ == link_t::found && loss == obd_loss_t::no_link) {
        link_ = link_t::no_link;
        enabled = new_data = 0;
    }
    if (link_ == link_t::found) {
        // Everything polled continuously has fresh data at every status poll.
        new_data |= enabled & ~one_shot_items & ~bit(obd_clear_codes);
        // start sets the countdown to 3, so the clear bit leaves the enabled mask on the third
        // found status poll after it.
        if (clear_polls_left_ > 0 && --clear_polls_left_ == 0) enabled &= ~bit(obd_clear_codes);
        mature_pending_codes();
    }
    // The off and no-link states both report obd_state_no_link. The reply data is 9 bytes: the
    // state, then new_data and enabled, each as 4 bytes.
    std::uint8_t state = obd_state_no_link;
    if (link_ == link_t::found) state = obd_state_found;
    if (link_ == link_t::searching) state = obd_state_searching;
    bytes_t data{state};
    put_be32(data, new_data);
    put_be32(data, enabled);
    return obd_fixed_reply('S', data);
}

void obd_sim_t::mature_pending_codes() {
    if (pending_codes.empty()) {
        pending_age_ = 0;
        return;
    }
    // Age is counted only in found status polls. With pending_polls 5, all pending codes move to
    // the stored list together on the fifth poll, with no check for duplicates.
    if (++pending_age_ < pending_polls) return;
    trouble_codes.insert(trouble_codes.end(), pending_codes.begin(), pending_codes.end());
    pending_codes.clear();
    pending_age_ = 0;
}

std::optional<bytes_t> obd_sim_t::read(std::uint8_t item, std::string* note) {
    if (item >= obd_item_count) {
        if (note) *note = hex_note("OBD item out of range", make_obd_request('R', item));
        return std::nullopt;
    }
    // Clearing the new_data bit, and dropping a one-shot item from enabled, happens even when the
    // link is not found and the reply is empty.
    new_data &= ~bit(item);
    if (one_shot_items & bit(item)) enabled &= ~bit(item);
    bytes_t data;
    if (link_ == link_t::found) {
        // Items below 0x1C are PIDs, including 0x00 and its supported mask. The clear item 0x1C
        // has no data and always answers empty.
        if (item < 0x1C) {
            data = pid_data(item);
        } else if (item == obd_trouble_codes) {
            for (auto c : trouble_codes) {
                data.push_back(std::uint8_t(c >> 8));
                data.push_back(std::uint8_t(c & 0xFF));
            }
        } else if (item == obd_vin) {
            data = vin;
        } else if (item == obd_freeze_frames) {
            // The freeze-frame item answers with the number of frames, capped at 255.
            data = {std::uint8_t(std::min<std::size_t>(freeze_frames.size(), 255))};
        }
    }
    if (data.size() > 255) data.resize(255);
    return obd_var_reply('R', data);
}

std::optional<bytes_t> obd_sim_t::read_freeze_frame(int index) {
    // Answers with an empty variable reply instead of ignoring the request. The index cannot be
    // negative, because handle only passes p - 0x80 for p from 0x80 up.
    if (link_ != link_t::found || index >= int(freeze_frames.size())) return obd_var_reply('R', {});
    bytes_t frame = freeze_frames[std::size_t(index)];
    frame.resize(freeze_frame_size, 0);
    bytes_t reply = obd_var_reply('R', frame);
    if (auto it = frame_failures.find(index); it != frame_failures.end() && it->second > 0) {
        --it->second;
        // The second-to-last byte is the check, since the terminator comes last. A frame_failures
        // entry of {1: 2} breaks the first two reads of frame 1 and leaves the third intact.
        reply[reply.size() - 2] ^= 0xFF;  // the car's frame was garbled on the way
    }
    return reply;
}

}  // namespace sim
