#include "diagnostics/obd_channel.h"

#include <algorithm>

#include "diagnostics/obd_frames.h"
#include "diagnostics/obd_pid_table.h"
#include "link/com_port.h"
#include "link/line_use.h"
#include "link/pause.h"

namespace {

constexpr std::size_t pressure_data_size = 4;
// The interface answers the interface and status queries after a short pause.
constexpr unsigned query_pause_ms = 2;

// The software versions from which the interface offers J1850 VPW and PWM.
constexpr std::uint8_t last_version_without_vpw = 34;
constexpr std::uint8_t last_version_without_pwm = 35;

const ObdProtocolInfo protocol_table[obd_protocol_count + 1] = {
    {"", 0},
    {"CAN 500 11", 20122},
    {"CAN 500 29", 20123},
    {"CAN 250 11", 20124},
    {"CAN 250 29", 20125},
    {"J1850 VPW", 20126},
    {"J1850 PWM", 20127},
    {"KWP 2000 FAST", 20128},
    {"KWP 2000 SLOW", 20129},
    {"ISO 9141-2", 20130},
};

// The last reply, copied out of the port's buffer: a variable-length reply is read in two
// steps, and the port starts every read at the beginning of its buffer.
struct reply_buffer_t {
    std::array<std::uint8_t, obd_max_reply_size> bytes{};
    std::size_t count = 0;

    void take_from_port(bool append) {
        if (!append) count = 0;
        const com_port_t& port = com_port();
        const std::size_t got = static_cast<std::size_t>(std::max(port.rx_count(), 0));
        const std::size_t room = bytes.size() - count;
        std::copy_n(port.rx_buffer(), std::min(got, room), bytes.begin() + count);
        count += std::min(got, room);
    }
};

reply_buffer_t& reply_buffer() {
    static reply_buffer_t buffer;
    return buffer;
}

// The channel's own run of failed checks: a barrier's count too (a data request whose barrier
// failed does not go out, and its read fails); a good reply ends the run.
void count_run(bool good) {
    ObdChannel& channel = obd_channel();
    if (good) {
        channel.failure_run = 0;
    } else if (channel.failure_run < 255) {
        ++channel.failure_run;
    }
}

// Whether a data read holds its request's reply, as the line tells; counted in the run.
// reply_length: the bytes of the reply that the port's last read was to take; what it took
// beyond them came unasked.
bool count_outcome(bool valid, std::size_t reply_length) {
    const bool good = com_port().note_reply(line_side_t::obd, valid, reply_length);
    count_run(good);
    return good;
}

bool is_interface_query(std::uint8_t code, std::uint8_t parameter) {
    return code == 'P' && parameter == obd_interface_query;
}

bool expects_reply(std::uint8_t code, std::uint8_t parameter) {
    return code == 'R' || (code == 'P' && parameter >= obd_status_query);
}

std::uint32_t big_endian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

float pressure_of(const std::uint8_t* bytes) {
    const unsigned raw = unsigned{bytes[0]} << 8 | bytes[1];
    return static_cast<float>(raw * 5.0 / 2046.0 + 0.1);
}

ObdState state_of(std::uint8_t state_byte) {
    if (state_byte == obd_link_found_byte) return ObdState::found;
    if (state_byte == obd_link_searching_byte) return ObdState::searching;
    return ObdState::no_link;
}

}  // namespace

const ObdProtocolInfo& obd_protocol_info(unsigned protocol) {
    return protocol <= obd_protocol_count ? protocol_table[protocol] : protocol_table[0];
}

bool obd_protocol_offered(unsigned protocol) {
    if (protocol == obd_j1850_vpw) return obd_has_vpw();
    if (protocol == obd_j1850_pwm) return obd_has_pwm();
    return protocol >= 1 && protocol <= obd_protocol_count;
}

ObdProtocol next_obd_protocol(unsigned protocol) {
    unsigned next = protocol + 1;
    if (next == obd_j1850_vpw && !obd_has_vpw()) ++next;
    if (next == obd_j1850_pwm && !obd_has_pwm()) ++next;
    return next >= 1 && next <= obd_protocol_count ? static_cast<ObdProtocol>(next)
                                                   : obd_no_protocol;
}

ObdChannel& obd_channel() {
    static ObdChannel channel;
    return channel;
}

void send_obd_request(std::uint8_t code, std::uint8_t parameter) {
    const ObdRequest request = make_obd_request(code, parameter);
    com_port_t& port = com_port();
    // The interface query is the channel's barrier, whoever asks it: only one may be out, and
    // while its reply is listened for the query does not go out again.
    if (is_interface_query(code, parameter)) {
        if (!port.prepare_barrier(line_side_t::obd, std::string(request.begin(), request.end())))
            return;
    } else if (expects_reply(code, parameter) ? !port.prepare_for_reply(line_side_t::obd)
                                              : !port.prepare_for_write()) {
        return;
    }
    // A failed write shows as a failed reply, or as a request without effect.
    port.write(request.data(), request.size());
}

namespace {

// Reads a fixed-length reply of n bytes into the reply buffer; whether it came whole and good.
bool read_fixed_reply(std::size_t n, std::uint8_t code) {
    reply_buffer_t& reply = reply_buffer();
    const bool arrived = com_port().read_reply(n);
    reply.take_from_port(false);
    return arrived && obd_fixed_reply_ok(reply.bytes.data(), reply.count, n, code);
}

}  // namespace

bool check_obd_reply(std::size_t n, std::uint8_t code) {
    return count_outcome(read_fixed_reply(n, code), n);
}

bool check_obd_reply_var(std::uint8_t code) {
    reply_buffer_t& reply = reply_buffer();
    bool arrived = com_port().read_reply(2);
    reply.take_from_port(false);
    std::size_t last_read_share = 0;
    if (arrived) {
        const std::size_t size = obd_var_reply_size(reply.bytes.data(), reply.count);
        last_read_share = size;
        if (reply.count < size) {
            // The rest of the frame follows the bytes already taken.
            last_read_share = size - reply.count;
            arrived = com_port().read(last_read_share);
            reply.take_from_port(true);
        }
    }
    return count_outcome(arrived && obd_var_reply_ok(reply.bytes.data(), reply.count, code),
                         last_read_share);
}

const std::uint8_t* obd_reply() {
    return reply_buffer().bytes.data();
}

bool obd_connect(bool on) {
    ensure_obd_initialised();
    ObdChannel& channel = obd_channel();
    if (on && channel.interface_present) return true;
    if (!on) {
        send_obd_request('P', obd_no_protocol);
        channel.interface_present = false;
        com_port().forget(line_side_t::obd);
        return false;
    }
    send_obd_request('P', obd_interface_query);
    link_sleep(query_pause_ms);
    // The interface's answer, as read when it was first read, brings the channel back in step
    // whenever it fell out of step: no data reply shares it.
    const bool valid = com_port().read_barrier_reply(
        line_side_t::obd, obd_interface_reply_size,
        [](const std::uint8_t* bytes, std::size_t n) {
            return obd_fixed_reply_ok(bytes, n, obd_interface_reply_size, 'S');
        },
        obd_whole_reply_length);
    reply_buffer().take_from_port(false);
    count_run(valid);
    const bool present = valid && obd_reply()[1] == obd_present_byte;
    // An interface that says it is not there sends nothing more to keep in step with; one that
    // did not answer yet is listened for by the next query.
    if (valid && !present) com_port().forget(line_side_t::obd);
    if (!valid) {
        channel.interface_present = false;
        return false;
    }
    const std::uint8_t* reply = obd_reply();
    channel.interface_present = present;
    channel.sw_version = reply[2];
    channel.sw_revision = reply[3];
    channel.hw_version = reply[4];
    return channel.interface_present;
}

bool obd_interface_present() {
    return obd_channel().interface_present;
}
std::uint8_t obd_sw_version() {
    return obd_channel().sw_version;
}
char obd_sw_revision() {
    return static_cast<char>(obd_channel().sw_revision);
}
std::uint8_t obd_hw_version() {
    return obd_channel().hw_version;
}
bool obd_has_vpw() {
    return obd_sw_version() > last_version_without_vpw;
}
bool obd_has_pwm() {
    return obd_sw_version() > last_version_without_pwm;
}

bool set_obd_active(bool on) {
    ensure_obd_initialised();
    ObdChannel& channel = obd_channel();
    if (on && !channel.interface_present) return false;
    if (on && channel.on) return true;
    reset_obd_pid_table();
    if (channel.interface_present && channel.protocol != obd_no_protocol) {
        channel.failure_run = 0;
        send_obd_request('P', obd_no_protocol);
        channel.protocol = obd_no_protocol;
    }
    channel.state = ObdState::no_link;
    channel.previous_state = ObdState::no_link;
    channel.on = on;
    return on;
}

bool obd_active() {
    return obd_channel().on;
}

ObdProtocol set_obd_protocol(ObdProtocol protocol) {
    ensure_obd_initialised();
    ObdChannel& channel = obd_channel();
    // Only protocol codes may go out as 'P' p: higher parameters are the interface's queries.
    if (protocol == channel.protocol || protocol > obd_protocol_count) return protocol;
    channel.state = ObdState::searching;
    if (!channel.interface_present) return protocol;
    channel.failure_run = 0;
    if (channel.protocol != obd_no_protocol) send_obd_request('P', obd_no_protocol);
    if (protocol != obd_no_protocol) send_obd_request('P', protocol);
    channel.protocol = protocol;
    return protocol;
}

ObdProtocol obd_protocol() {
    return obd_channel().protocol;
}

ObdState read_obd_status(ObdState current) {
    ObdChannel& channel = obd_channel();
    send_obd_request('P', obd_status_query);
    link_sleep(query_pause_ms);
    if (!check_obd_reply(obd_status_reply_size, 'S')) {
        // No PID data is fetched on stale news.
        channel.new_data_mask = 0;
        return channel.failure_run <= obd_failures_tolerated ? current : ObdState::no_link;
    }
    const std::uint8_t* reply = obd_reply();
    channel.new_data_mask = big_endian32(reply + 2);
    channel.enabled_mask = big_endian32(reply + 6);
    return state_of(reply[1]);
}

bool update_obd_state() {
    ObdChannel& channel = obd_channel();
    if (!channel.on) return false;
    channel.previous_state = channel.state;
    channel.state = read_obd_status(channel.state);
    if (channel.state == channel.previous_state) return channel.state == ObdState::found;
    switch (channel.previous_state) {
        case ObdState::searching:
            return channel.state == ObdState::found;
        case ObdState::found:
            channel.state = ObdState::lost;
            return false;
        case ObdState::no_link:
        case ObdState::lost:
            return false;
    }
    return false;
}

ObdState obd_state() {
    return obd_channel().state;
}

void obd_reset() {
    obd_connect(false);
    ObdChannel& channel = obd_channel();
    channel.on = false;
    reset_obd_pid_table();
    channel.protocol = obd_no_protocol;
    channel.state = ObdState::no_link;
    channel.previous_state = ObdState::no_link;
    channel.new_data_mask = 0;
    channel.enabled_mask = 0;
    channel.failure_run = 0;
}

void obd_stop() {
    obd_reset();
}

bool read_mapping_pressures() {
    if (turn_leaves()) return false;
    send_obd_request('P', obd_pressure_query);
    if (!check_obd_reply_var('R')) return false;
    const std::uint8_t* reply = obd_reply();
    if (reply[1] != pressure_data_size) return false;
    ObdChannel& channel = obd_channel();
    channel.pressures[0] = pressure_of(reply + 2);
    channel.pressures[1] = pressure_of(reply + 4);
    return true;
}

float mapping_pressure(int index) {
    if (index < 0 || index > 1) return 0.0f;
    return obd_channel().pressures[static_cast<std::size_t>(index)];
}
