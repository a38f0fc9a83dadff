// Who is on the other end of the line: the connection state every part of the program consults,
// the controller family tests and the identification of a controller on an open port.
#pragma once

#include <cstdint>

struct ControllerLink {
    // A controller of a known family answered the last identification.
    bool connected = false;
    // Identification byte 1: low nibble the family, high nibble the number of injectors.
    std::uint8_t controller_type = 0;
    // Identification byte 2: the software version.
    std::uint8_t controller_version = 0;
    // The family preset from the command line, used until a controller answers.
    std::uint8_t default_type = 0;
    // Word 0 of the image was read back as a set-up controller's marker (or 0).
    bool image_valid = false;
};

// The program's one link state.
ControllerLink& controller_link();

constexpr std::uint8_t duro_default_type = 0x83;
constexpr std::uint8_t pikar_default_type = 0x44;

constexpr bool is_duro_type(std::uint8_t type) {
    return (type & 0x0F) < 4;
}
constexpr bool is_pikar_type(std::uint8_t type) {
    return (type & 0x0F) == 4;
}
constexpr int injector_count_of(std::uint8_t type) {
    return type >> 4;
}

bool is_connected();
void set_connected(bool connected);
std::uint8_t controller_type();
std::uint8_t controller_version();
void set_default_controller_type(std::uint8_t type);
bool is_duro_family();
bool is_pikar_family();
// The number of injectors (cylinders) the controller drives, 0-15.
int injector_count();
bool is_image_valid();

enum identify_result_t : int {
    identify_known_family = 0,
    identify_no_reply = 1,  // no reply or a bad one
    identify_unknown_family = 2,
};

// Asks the controller on the open port who it is and keeps its type and version bytes (also
// when the family is unknown).
identify_result_t identify_controller();

struct connect_result_t {
    bool port_opened = false;
    // The last identification's result (meaningful when the port opened).
    identify_result_t identification = identify_no_reply;
    bool connected = false;
};

// How often a port that opens is asked who is there before it counts as having no controller.
constexpr int identify_attempts = 3;

// Opens the port and identifies the controller, up to identify_attempts times. When no known
// controller answers, the bad-reply count is cleared and the port closed again.
connect_result_t connect_controller(int port);

// The same a step at a time, for a caller that lets the window take its input between the
// identifications (the port search): open_port opens the port (closing the one open before),
// identify_once asks once and notes whether a controller of a known family answered,
// release_port lets a port that no known controller answered go again.
bool open_port(int port);
identify_result_t identify_once();
void release_port();
