#include "link/controller_link.h"

#include "link/com_port.h"
#include "link/frames.h"
#include "link/line_use.h"
#include "link/pause.h"

ControllerLink& controller_link() {
    static ControllerLink link;
    return link;
}

bool is_connected() {
    return controller_link().connected;
}
void set_connected(bool connected) {
    controller_link().connected = connected;
}
std::uint8_t controller_type() {
    return controller_link().controller_type;
}
std::uint8_t controller_version() {
    return controller_link().controller_version;
}
void set_default_controller_type(std::uint8_t type) {
    controller_link().default_type = type;
}
bool is_duro_family() {
    return is_duro_type(controller_type());
}
bool is_pikar_family() {
    return is_pikar_type(controller_type());
}
int injector_count() {
    return injector_count_of(controller_type());
}
bool is_image_valid() {
    return controller_link().image_valid;
}

identify_result_t identify_controller() {
    link_sleep(20);
    send_identify();
    if (!check_identify_reply()) return identify_no_reply;
    const std::uint8_t* reply = com_port().rx_buffer();
    controller_link().controller_type = reply[1];
    controller_link().controller_version = reply[2];
    return is_duro_family() || is_pikar_family() ? identify_known_family : identify_unknown_family;
}

bool open_port(int port) {
    return com_port().open(port);
}

identify_result_t identify_once() {
    // No turn of the main loop may poll between the request and its reply.
    const line_hold_t hold;
    const identify_result_t result = identify_controller();
    set_connected(result == identify_known_family);
    return result;
}

void release_port() {
    reset_bad_reply_count();
    com_port().close();
}

connect_result_t connect_controller(int port) {
    connect_result_t result;
    if (!open_port(port)) return result;
    result.port_opened = true;
    // No turn of the main loop may poll between the identifications.
    const line_hold_t hold;
    for (int attempt = 0; attempt < identify_attempts; ++attempt) {
        // A silent port costs three read waits: the window takes its events between them.
        if (attempt > 0) line_idle();
        result.identification = identify_once();
        if (is_connected()) break;
    }
    result.connected = is_connected();
    // A new link: what failed while finding the controller does not count against it.
    if (result.connected) reset_bad_reply_count();
    if (!result.connected) release_port();
    return result;
}
