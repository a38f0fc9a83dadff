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
// when the family is unknown). While an identification is still out, it listens for that one's
// reply instead of asking again; asked, when given, tells whether this one was sent.
identify_result_t identify_controller(bool* asked = nullptr);

struct connect_result_t {
    bool port_opened = false;
    // The last identification's result (meaningful when the port opened).
    identify_result_t identification = identify_no_reply;
    bool connected = false;
};

// How often a port that opens is asked who is there before it counts as having no controller.
constexpr int identify_attempts = 3;

// Opens the port and identifies the controller, up to identify_attempts times. When no known
// controller answers, the bad-reply count is cleared and the port closed again. Inside the events
// another exchange lets through, nothing is opened (port_opened stays false).
connect_result_t connect_controller(int port);

// Asking the controller on an open port who is there, one identification at a time, so that a
// caller can let the window take its input between them (the port search asks once a tick). A
// port that no controller of a known family answered after identify_attempts identifications of
// this asker's own is let go. An identification still out when it starts (sent before the port
// was closed and opened again) is listened for first, within its reach; those listens are no
// attempts.
class port_identification_t {
  public:
    // One identification, or one listen for the one out; it notes whether a controller of a
    // known family answered. A new link starts with a clean count: what failed while finding it
    // does not count against it.
    identify_result_t ask();
    // A known controller answered, or the port was let go.
    bool over() const;
    // Tries in all, listens included.
    int tries() const { return tries_; }

  private:
    int asked_ = 0;
    int tries_ = 0;
};

// Another controller answered an identification on the line: takes it as the controller found
// (its type and version) and starts its count of failed checks again. False when no other
// controller answered, or its family is not known.
bool take_controller_found();

// Opens the port (closing the one open before).
bool open_port(int port);
// Lets a port that no known controller answered go again.
void release_port();
