// The OBD channel: the OBD interface inside the controller, reached over the controller's own
// serial port with a framing of its own. Asks whether the interface is there, switches OBD
// access on and off, selects the car's protocol, polls the interface's status into the OBD link
// state and reads the two analog pressure samples of the automatic mapping.
//
// OBD replies are checked on their own: their failures count in the channel's failure run, never
// in the controller link's count of bad replies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class ObdState : std::int8_t {
    found = 1,       // the interface has a link with the car
    lost = 2,        // the link was found and has just gone
    no_link = -1,    // no answer, interface off, or the interface reports no link
    searching = -2,  // a protocol is being selected, or the interface says it is searching
};

enum ObdProtocol : std::uint8_t {
    obd_no_protocol = 0,
    obd_can_500_11 = 1,
    obd_can_500_29 = 2,
    obd_can_250_11 = 3,
    obd_can_250_29 = 4,
    obd_j1850_vpw = 5,
    obd_j1850_pwm = 6,
    obd_kwp_2000_fast = 7,
    obd_kwp_2000_slow = 8,
    obd_iso_9141_2 = 9,
};
constexpr int obd_protocol_count = 9;

struct ObdProtocolInfo {
    const char* caption;         // the menu caption
    std::uint16_t name_text_id;  // the protocol's name in the language table
};
// Caption and name text of protocols 1 to 9; an empty caption and text 0 for any other code.
const ObdProtocolInfo& obd_protocol_info(unsigned protocol);
// Whether the interface offers the protocol: J1850 VPW and PWM need newer interface software.
bool obd_protocol_offered(unsigned protocol);
// The protocol autodetection tries after p: the next one the interface offers, or
// obd_no_protocol after the last.
ObdProtocol next_obd_protocol(unsigned protocol);

// The channel's state, one for the whole program.
struct ObdChannel {
    bool interface_present = false;
    std::uint8_t sw_version = 0;
    std::uint8_t sw_revision = 0;  // a letter
    std::uint8_t hw_version = 0;
    bool on = false;  // OBD access; gates every OBD operation of the program
    ObdProtocol protocol = obd_no_protocol;
    ObdState state = ObdState::no_link;
    ObdState previous_state = ObdState::no_link;
    // Consecutive failed checks of the channel, its barrier's (the interface query) included: a
    // request whose barrier failed does not go out and counts as failed. A good reply ends the
    // run; it stops at 255 and never counts toward the controller's lost link.
    std::uint8_t failure_run = 0;
    // Bit i: PID or item i. New data not yet read, and what the interface polls.
    std::uint32_t new_data_mask = 0;
    std::uint32_t enabled_mask = 0;
    std::array<float, 2> pressures{};  // bar
};
ObdChannel& obd_channel();

// Consecutive failed checks a found link survives (the failure run); the next one loses it.
constexpr int obd_failures_tolerated = 10;

// Interface requests ('P' parameters).
constexpr std::uint8_t obd_status_query = 0x20;
constexpr std::uint8_t obd_interface_query = 0x21;
constexpr std::uint8_t obd_pressure_query = 0x22;
// The interface's state bytes and its presence byte.
constexpr std::uint8_t obd_link_found_byte = 25;
constexpr std::uint8_t obd_link_searching_byte = 33;
constexpr std::uint8_t obd_present_byte = 0x20;

// Sends one OBD request. Requests that are answered first drop stale input and, when the channel
// is out of step, go after its barrier (the interface query); one that cannot is not sent, and
// its read fails.
void send_obd_request(std::uint8_t code, std::uint8_t parameter);
// Reads and checks a fixed-length reply of n bytes, or a variable-length reply. Both count the
// outcome (failure run and the port's own count). The reply stays readable until the next one.
bool check_obd_reply(std::size_t n, std::uint8_t code);
bool check_obd_reply_var(std::uint8_t code);
// The bytes of the last reply read, from its code byte on.
const std::uint8_t* obd_reply();

bool obd_connect(bool on);
bool obd_interface_present();
std::uint8_t obd_sw_version();
char obd_sw_revision();
std::uint8_t obd_hw_version();
bool obd_has_vpw();
bool obd_has_pwm();

bool set_obd_active(bool on);
bool obd_active();
ObdProtocol set_obd_protocol(ObdProtocol protocol);
ObdProtocol obd_protocol();

// One status poll; the state the channel should take (current while a short run of failures
// lasts).
ObdState read_obd_status(ObdState current);
// Polls the status and advances the link state; true while the link is found.
bool update_obd_state();
ObdState obd_state();

// Switch the interface and OBD access off and forget everything learnt from the interface
// (presence, protocol, masks, failure run), so the next controller is queried afresh. The two do
// the same; obd_stop also runs whenever the controller model is reset.
void obd_reset();
void obd_stop();

// One pressure request; true when a new pair of samples was taken.
bool read_mapping_pressures();
// Sample 0 or 1, in bar; 0 for any other index.
float mapping_pressure(int index);
