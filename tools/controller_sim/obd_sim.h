// The OBD interface built into the controller, as the simulator plays it: a car on one OBD
// protocol, found after a short search, whose SAE J1979 data, trouble codes, vehicle
// identification number and freeze frames the interface polls when asked to. Requests are
// 4 bytes [code, parameter, (26 + code + parameter) mod 256, '%'].
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using bytes_t = std::vector<std::uint8_t>;
using obd_request_t = std::array<std::uint8_t, 4>;

constexpr std::uint8_t obd_terminator = '%';
constexpr std::uint8_t obd_seed = 26;
constexpr int obd_item_count = 32;  // PIDs 0x00-0x1B and the items 0x1C-0x1F
constexpr std::size_t freeze_frame_size = 47;

// Items of the interface beside the J1979 PIDs.
constexpr std::uint8_t obd_clear_codes = 0x1C;
constexpr std::uint8_t obd_trouble_codes = 0x1D;
constexpr std::uint8_t obd_vin = 0x1E;
constexpr std::uint8_t obd_freeze_frames = 0x1F;

// State bytes of the status reply.
constexpr std::uint8_t obd_state_found = 25;
constexpr std::uint8_t obd_state_searching = 33;
constexpr std::uint8_t obd_state_no_link = 0;

obd_request_t make_obd_request(char code, std::uint8_t parameter);
bool is_obd_request(const std::uint8_t* bytes);
// [code, data..., check, '%'] and [code, L, data..., check, '%'].
bytes_t obd_fixed_reply(char code, const bytes_t& data);
bytes_t obd_var_reply(char code, const bytes_t& data);

// The two ways the OBD side goes away: the car stops answering (the interface reports no link),
// or the interface itself falls silent while the controller keeps answering its own requests.
enum class obd_loss_t { none, no_link, silent };

// A freeze frame as the interface sends it: the frame's PIDs 0x00 to 0x1B, each in its J1979
// size, one after another. PID 0x00 is made from the PIDs given, PID 0x02 is the code that
// stored the frame; byte 46 is spare.
bytes_t pack_freeze_frame(std::uint16_t dtc, const std::map<std::uint8_t, bytes_t>& pids);

// A trouble code as the car sends it ("P0300" -> 0x03 0x00); 0 for text that is not a code.
std::uint16_t dtc_from_text(const std::string& text);

class obd_sim_t {
  public:
    // A running petrol engine on CAN 500 kbit/s 11-bit, no trouble codes stored.
    obd_sim_t();

    // Serves one OBD request; absent when it is not answered. *note says why one was ignored.
    std::optional<bytes_t> handle(const obd_request_t& request, std::string* note);

    // The car's J1979 data bytes of a PID; empty when the car does not support it.
    bytes_t pid_data(std::uint8_t pid) const;
    // The current car data, ready for pack_freeze_frame.
    std::map<std::uint8_t, bytes_t> car_pids() const;

    // What the simulator is told.
    bool present = true;
    std::uint8_t sw_version = 36;
    std::uint8_t sw_revision = 'C';
    std::uint8_t hw_version = 2;
    std::uint8_t car_protocol = 1;  // 0: no car answers on any protocol
    int search_polls = 2;           // status polls answered "searching" after a protocol change
    obd_loss_t loss = obd_loss_t::none;
    std::array<bytes_t, 0x1C> pids{};  // index 0 left empty: PID 0x00 is made from the others
    std::vector<std::uint16_t> trouble_codes;
    // Pending codes: faults the car has seen but not yet confirmed. Each becomes a stored code
    // after pending_polls status polls with the link found; a clear drops them with the rest.
    std::vector<std::uint16_t> pending_codes;
    int pending_polls = 5;
    std::vector<bytes_t> freeze_frames;
    std::map<int, int> frame_failures;  // frame index -> replies still to be sent broken
    bytes_t vin;
    std::array<std::uint16_t, 2> pressures{};  // raw analog samples, bar = raw * 5 / 2046 + 0.1

    // What the simulator did.
    std::uint8_t protocol = 0;
    std::vector<std::uint8_t> protocols_tried;
    std::uint32_t enabled = 0;   // bit i: the interface polls PID or item i
    std::uint32_t new_data = 0;  // bit i: data of PID or item i not yet read
    int clears = 0;              // trouble-code clears carried out

  private:
    enum class link_t { off, searching, found, no_link };

    bytes_t status_reply();
    std::optional<bytes_t> read(std::uint8_t item, std::string* note);
    std::optional<bytes_t> read_freeze_frame(int index);
    void select_protocol(std::uint8_t p);
    void start(std::uint8_t item);
    bytes_t supported_mask() const;

    void mature_pending_codes();

    link_t link_ = link_t::off;
    int search_left_ = 0;
    int pending_age_ = 0;
    int clear_polls_left_ = 0;
};

// Raw analog sample of a pressure in bar.
std::uint16_t obd_pressure_raw(double bar);

}  // namespace sim
