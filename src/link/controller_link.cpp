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

identify_result_t identify_controller(bool* asked) {
    link_sleep(20);
    const bool sent = send_identify();
    if (asked) *asked = sent;
    if (!check_identify_reply()) return identify_no_reply;
    const std::uint8_t* reply = com_port().rx_buffer();
    controller_link().controller_type = reply[1];
    controller_link().controller_version = reply[2];
    return is_duro_family() || is_pikar_family() ? identify_known_family : identify_unknown_family;
}

bool take_controller_found() {
    line_model_t& model = com_port().model();
    const std::string& reply = model.barrier(line_side_t::controller);
    if (!model.another_controller() || reply.size() != identify_reply_size) return false;
    controller_link().controller_type = static_cast<std::uint8_t>(reply[1]);
    controller_link().controller_version = static_cast<std::uint8_t>(reply[2]);
    model.clear_failed_checks();
    set_connected(is_duro_family() || is_pikar_family());
    return is_connected();
}

bool open_port(int port) {
    return com_port().open(port);
}

void release_port() {
    reset_bad_reply_count();
    com_port().close();
}

identify_result_t port_identification_t::ask() {
    // Inside another exchange's events the line is that exchange's: nothing is asked, and the
    // port counts as not answering rather than being asked for ever.
    if (line_taking_events()) {
        asked_ = identify_attempts;
        ++tries_;
        return identify_no_reply;
    }
    // No turn of the main loop may poll between the request and its reply.
    const line_hold_t hold;
    bool sent = false;
    const identify_result_t result = identify_controller(&sent);
    // Listening for an identification still owed is no question of this asker's.
    if (sent) ++asked_;
    ++tries_;
    set_connected(result == identify_known_family);
    if (is_connected()) {
        reset_bad_reply_count();
    } else if (asked_ >= identify_attempts) {
        release_port();
    }
    return result;
}

bool port_identification_t::over() const {
    return is_connected() || asked_ >= identify_attempts;
}

connect_result_t connect_controller(int port) {
    connect_result_t result;
    // The port is another exchange's while it lets the program take its events.
    if (line_taking_events() || !open_port(port)) return result;
    result.port_opened = true;
    // No turn of the main loop may poll between the identifications.
    const line_hold_t hold;
    port_identification_t identification;
    while (!identification.over()) {
        // A silent port costs a read wait a try: the window takes its events between them.
        if (identification.tries() > 0) line_idle();
        result.identification = identification.ask();
    }
    result.connected = is_connected();
    return result;
}
