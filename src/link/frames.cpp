/*
 * Builds request frames, sends them through the one serial port, reads and checks the controller's
 * fixed-length replies, and exposes the line model's failed-check count and lost-link state. Every
 * sender ends in put_request, which fills the shared request buffer, flushes and writes it. Writes
 * and commands pass prepare_for_write first; reads and the identification pass prepare_for_reply
 * or prepare_barrier, so the port can bring the controller side in step before anything goes out.
 * A read's reply is then taken by check_reply, read_item_reply or check_identify_reply, and each
 * data reply is reported to note_reply.
 */
#include "link/frames.h"

#include "link/com_port.h"
#include "link/line_use.h"
#include "link/live_data.h"
#include "link/pause.h"

namespace {

std::uint8_t high_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t low_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The frame is built into the shared buffer, so a caller that uses request_buffer after this sees
// the last request, not its own.
void put_request(std::uint8_t code, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t p3 = 0) {
    request_buffer() = make_request(code, p1, p2, p3);
    com_port().flush();
    send_frame();
}

// Counts both write requests refused before sending and frames that did not leave whole; it only
// grows, so write_or_give_up detects a failure by comparing it before and after.
unsigned failed_sends = 0;

// A write or a command. It goes only to the controller known: after a silence the
// identification goes first, and once another controller answered the program holds the image
// of one that is gone, so nothing goes out to the new one. Not sent, it counts as failed.
void send_request(std::uint8_t code, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                  std::uint8_t p3 = 0) {
    // Started by an event an exchange lets through: refused, the line is the exchange's.
    if (line_taking_events()) return;
    // A refused write counts as a failed send, so inside write_or_give_up it gives up the link.
    if (!com_port().prepare_for_write()) {
        ++failed_sends;
        return;
    }
    put_request(code, p1, p2, p3);
}

// Whatever may be queued goes before a request that expects a reply, and a line out of step is
// brought back in step first; a request whose line cannot be is not sent (its read fails).
void send_read_request(std::uint8_t code, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                       std::uint8_t p3 = 0) {
    // A refused read is not counted in failed_sends: the port makes its read fail at once instead.
    if (!com_port().prepare_for_reply(line_side_t::controller)) return;
    put_request(code, p1, p2, p3);
}

// The length of every reply by its code.
std::size_t reply_size_of(std::uint8_t code) {
    // Codes not listed give 0, so whole_controller_reply_length treats a byte with such a code as
    // starting no reply. Reads such as 'q', '2' or 'L' are answered with 'd', so they are covered
    // by the item size.
    switch (code) {
        case 'V':
            return LiveData::reply_size;
        case 'I':
            return identify_reply_size;
        case 'd':
        case 't':
        case 'e':
            return item_reply_size;
        default:
            return 0;
    }
}

}  // namespace

// The sum runs in unsigned and is cut to 8 bits at the end; e.g. bytes 0x64, 0x10, 0, 0 sum to
// 0x74, and 0xFF plus 0x02 gives 0x01.
std::uint8_t byte_sum(const std::uint8_t* first, const std::uint8_t* end, std::uint8_t start) {
    unsigned sum = start;
    for (; first != end; ++first) sum += *first;
    return static_cast<std::uint8_t>(sum);
}

request_frame_t make_request(std::uint8_t code, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
    request_frame_t frame{code, p1, p2, p3, 0, frame_terminator};
    // The checksum covers the code and the three parameters only, not the terminator:
    // make_request('d', 0x10) gives {0x64, 0x10, 0, 0, 0x74, ';'}.
    frame[4] = byte_sum(frame.data(), frame.data() + 4);
    return frame;
}

request_frame_t& request_buffer() {
    static request_frame_t buffer{};
    return buffer;
}

void send_frame() {
    if (!com_port().write(request_buffer().data(), request_buffer().size())) ++failed_sends;
}

unsigned send_failures() {
    return failed_sends;
}

bool reply_is_valid(const std::uint8_t* received, std::size_t received_count, std::size_t n,
                    std::uint8_t code) {
    // Three bytes is the least a frame needs (code, sum, terminator); with n == 3 the data range
    // is empty and the sum byte must be 0.
    if (n < 3 || received_count < n) return false;
    return received[0] == code && byte_sum(received + 1, received + n - 2) == received[n - 2] &&
           received[n - 1] == frame_terminator;
}

namespace {

// read_reply may pass over noise, so the checked reply is at the buffer's start; rx_count can
// exceed n with bytes that came unasked.
bool read_and_check(std::size_t n, std::uint8_t code) {
    com_port_t& port = com_port();
    return port.read_reply(n) &&
           reply_is_valid(port.rx_buffer(), static_cast<std::size_t>(port.rx_count()), n, code);
}

}  // namespace

bool check_reply(std::size_t n, std::uint8_t code) {
    // The result is note_reply's: a reply that passed its check can still be reported as not this
    // request's, and passing n lets bytes read beyond it count as unasked.
    const bool valid = read_and_check(n, code);
    return com_port().note_reply(line_side_t::controller, valid, n);
}

std::optional<item_reply_t> read_item_reply(std::uint8_t code) {
    if (!check_reply(item_reply_size, code)) return std::nullopt;
    const std::uint8_t* reply = com_port().rx_buffer();
    return item_reply_t{reply[1], reply[2], reply[3]};
}

std::size_t whole_controller_reply_length(const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return 0;
    // The first byte picks the length to check against; e.g. 'I' checks 5 bytes, 'd' 6, 'V'
    // LiveData::reply_size.
    const std::size_t size = reply_size_of(bytes[0]);
    return size > 0 && reply_is_valid(bytes, n, size, bytes[0]) ? size : 0;
}

bool check_identify_reply() {
    // tells_who is set, so any whole identification reply, found by whole_controller_reply_length,
    // can be taken as another controller's answer.
    return com_port().read_barrier_reply(
        line_side_t::controller, identify_reply_size,
        [](const std::uint8_t* bytes, std::size_t n) {
            return reply_is_valid(bytes, n, identify_reply_size, 'I');
        },
        whole_controller_reply_length, true);
}

std::uint8_t bad_reply_count() {
    return static_cast<std::uint8_t>(com_port().model().failed_checks());
}
void reset_bad_reply_count() {
    com_port().model().clear_failed_checks();
}
bool controller_link_lost() {
    return com_port().model().link_lost();
}
void give_up_link() {
    com_port().model().lose_link();
}
// Any refused or short write inside writes raises send_failures, and one is enough to give up the
// link.
bool write_or_give_up(const std::function<void()>& writes) {
    const unsigned failures = send_failures();
    writes();
    if (send_failures() == failures) return true;
    give_up_link();
    return false;
}

void drain_input() {
    com_port().discard_input();
    // Only what is queued at the call is discarded; bytes arriving during the 20 ms pause stay
    // queued.
    link_sleep(20);
}

void send_live_request() {
    send_read_request('V');
}
bool send_identify() {
    // The identification is the controller's barrier, whoever asks it: only one may be out.
    const request_frame_t request = make_request('I');
    // When false, this call only listens for the identification already out and nothing is
    // written.
    if (!com_port().prepare_barrier(line_side_t::controller,
                                    std::string(request.begin(), request.end())))
        return false;
    put_request('I');
    return true;
}
void send_petrol() {
    send_request('B');
}
void send_auto() {
    send_request('A');
}
void send_lpg() {
    send_request('G');
}
void send_erase_errors() {
    send_request('X');
}
void send_injector_mask(std::uint16_t mask) {
    send_request('O', 0, high_byte(mask), low_byte(mask));
}
void send_param_read(std::uint8_t index) {
    send_read_request('d', index);
}
void send_param_prepare(std::uint8_t index) {
    send_request('K', index);
}
void send_param_set(std::uint8_t index, std::uint16_t value) {
    send_request('E', index, high_byte(value), low_byte(value));
}
void send_param_store(std::uint8_t index, std::uint16_t value) {
    send_request('D', index, high_byte(value), low_byte(value));
}
void send_work_time_read(std::uint8_t index) {
    send_read_request('t', index);
}
void send_extra_read(std::uint8_t index) {
    send_read_request('q', index);
}
void send_extra_write(std::uint8_t index, std::uint16_t value) {
    send_request('Q', index, high_byte(value), low_byte(value));
}
void send_map2d_read(std::uint8_t entry) {
    // The entry is sent in both p1 and p2; the same holds for the other map-gas and 2D map
    // requests below.
    send_read_request('2', entry, entry);
}
void send_map2d_set(std::uint8_t entry, std::uint8_t value) {
    send_request('!', entry, entry, value);
}
void send_map_read(std::uint8_t row, std::uint8_t column) {
    send_read_request('L', row, column);
}
void send_map_set(std::uint8_t row, std::uint8_t column, std::uint8_t value) {
    send_request('F', row, column, value);
}
void send_axis_read(std::uint8_t index) {
    send_read_request('}', index);
}
void send_axis_set(std::uint8_t index, std::uint16_t value) {
    send_request(']', index, high_byte(value), low_byte(value));
}
void send_map_gas_value_read(std::uint8_t entry) {
    send_read_request('|', entry, entry);
}
void send_map_gas_value_set(std::uint8_t entry, std::uint8_t value) {
    // Entries 6 and above send nothing and, unlike a refused write, are not counted as a failed
    // send.
    if (entry < 6) send_request('^', entry, entry, value);
}
void send_map_gas_point_read(std::uint8_t entry) {
    send_read_request('.', entry, entry);
}
void send_map_gas_point_set(std::uint8_t entry, std::uint8_t value) {
    if (entry < 5) send_request('%', entry, entry, value);
}
void send_table_prepare(std::uint8_t slot) {
    send_request('4', slot);
}
void send_table_store(std::uint8_t slot, std::uint16_t value) {
    send_request('7', slot, high_byte(value), low_byte(value));
}
void send_word_prepare(std::uint8_t slot) {
    send_request('>', slot);
}
void send_word_store(std::uint8_t slot, std::uint16_t value) {
    send_request('_', slot, high_byte(value), low_byte(value));
}
void send_car_prepare(std::uint8_t index) {
    send_request('M', index);
}
void send_car_store(std::uint8_t index, std::uint8_t byte1, std::uint8_t byte2) {
    send_request('U', index, byte1, byte2);
}
void send_car_read(std::uint8_t index) {
    send_read_request('P', index);
}
