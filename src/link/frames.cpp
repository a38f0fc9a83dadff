#include "link/frames.h"

#include "link/com_port.h"
#include "link/controller_link.h"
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

void send_request(std::uint8_t code, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                  std::uint8_t p3 = 0) {
    request_buffer() = make_request(code, p1, p2, p3);
    com_port().flush();
    send_frame();
}

// A value read where it may have been another request's late reply is read again, as often as
// this, once the line has settled; it stands only when two reads agree.
constexpr int confirming_reads = 2;

// A lost link decided on a reply that may have been late is given up only once the line has been
// heard without anything owed: this many polls in a row answered on time, with no stray bytes
// meanwhile, keep it.
constexpr int on_time_polls_to_keep_link = 2;

struct link_loss_t {
    bool deferred = false;
    int on_time_needed = 0;
    // The port's count of stray replies when the decision began.
    unsigned strays_before = 0;
};

// A reply that a busy line holds back once may come as a stray while the decision waits; a line
// that answers late sends one for every poll still on its way.
constexpr unsigned strays_tolerated = 1;

link_loss_t& link_loss() {
    static link_loss_t l;
    return l;
}

// Whatever may be queued goes before a request that expects a reply, and the line model has its
// say on when the request goes out (reply_code and reply_size: the reply's first byte and length).
void send_read_request(std::uint8_t reply_code, std::size_t reply_size, std::uint8_t code,
                       std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t p3 = 0) {
    const request_frame_t frame = make_request(code, p1, p2, p3);
    com_port().prepare_for_reply(frame.data(), frame.size(), reply_code, reply_size);
    send_request(code, p1, p2, p3);
}

}  // namespace

std::uint8_t byte_sum(const std::uint8_t* first, const std::uint8_t* end, std::uint8_t start) {
    unsigned sum = start;
    for (; first != end; ++first) sum += *first;
    return static_cast<std::uint8_t>(sum);
}

request_frame_t make_request(std::uint8_t code, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
    request_frame_t frame{code, p1, p2, p3, 0, frame_terminator};
    frame[4] = byte_sum(frame.data(), frame.data() + 4);
    return frame;
}

request_frame_t& request_buffer() {
    static request_frame_t buffer{};
    return buffer;
}

namespace {
unsigned failed_sends = 0;
}  // namespace

void send_frame() {
    if (!com_port().write(request_buffer().data(), request_buffer().size())) ++failed_sends;
}

unsigned send_failures() {
    return failed_sends;
}

bool reply_is_valid(const std::uint8_t* received, std::size_t received_count, std::size_t n,
                    std::uint8_t code) {
    if (n < 3 || received_count < n) return false;
    return received[0] == code && byte_sum(received + 1, received + n - 2) == received[n - 2] &&
           received[n - 1] == frame_terminator;
}

bool check_reply(std::size_t n, std::uint8_t code) {
    com_port_t& port = com_port();
    const bool valid =
        port.read(n) &&
        reply_is_valid(port.rx_buffer(), static_cast<std::size_t>(port.rx_count()), n, code);
    // A reply that may be a late one holds the same request's value at best, and the line did
    // not answer on time: a line that only ever answers late is given up like a silent one.
    const reply_verdict_t verdict = port.note_reply(valid, n);
    std::uint8_t& count = controller_link().bad_reply_count;
    link_loss_t& loss = link_loss();
    if (loss.deferred) {
        // A deciding poll goes out with nothing owed in its late window: its answer keeps the
        // link unless stray replies came meanwhile (the line answers, but later than that).
        const bool kept = valid && !port.sent_in_window_shadow() &&
                          port.strays() - loss.strays_before <= strays_tolerated;
        if (kept && --loss.on_time_needed > 0) return true;
        loss.deferred = false;
        if (kept) {
            count = 0;
            port.forget_owed(code);
            return true;
        }
        if (count < 255) ++count;
        return verdict == reply_verdict_t::late;
    }
    if (verdict == reply_verdict_t::on_time) {
        count = 0;
        return true;
    }
    if (count < 255) ++count;
    if (verdict == reply_verdict_t::late && count == bad_replies_for_lost_link) {
        // The last of the bad replies may have been an answer on time to a controller that has
        // just come back: decided once nothing is owed.
        loss = {true, on_time_polls_to_keep_link, port.strays()};
    }
    return verdict == reply_verdict_t::late;
}

std::optional<item_reply_t> read_item_reply(std::uint8_t code) {
    if (!check_reply(item_reply_size, code)) return std::nullopt;
    com_port_t& port = com_port();
    const auto item_of = [&port] {
        const std::uint8_t* reply = port.rx_buffer();
        return item_reply_t{reply[1], reply[2], reply[3]};
    };
    item_reply_t item = item_of();
    if (!port.sent_in_foreign_shadow()) return item;
    // The same request again, once nothing is owed in the late window and the line is quiet.
    const request_frame_t request = request_buffer();
    for (int k = 0; k < confirming_reads; ++k) {
        {
            const line_hold_t confirming(line_caller_t::confirmation);
            port.prepare_for_reply(request.data(), request.size(), code, item_reply_size);
        }
        com_port().flush();
        send_frame();
        if (!check_reply(item_reply_size, code)) return std::nullopt;
        const item_reply_t again = item_of();
        // Only a read made where no other request's reply can come confirms; one that
        // disagrees is confirmed in turn.
        if (port.sent_in_foreign_shadow()) continue;
        if (again == item) {
            // Two reads agree; read with nothing awaited, they show the line answers again.
            if (!port.sent_in_window_shadow()) reset_bad_reply_count();
            return item;
        }
        item = again;
    }
    return std::nullopt;
}

bool link_loss_deferred() {
    return link_loss().deferred;
}

std::uint8_t bad_reply_count() {
    return controller_link().bad_reply_count;
}
void reset_bad_reply_count() {
    controller_link().bad_reply_count = 0;
    link_loss() = {};
}

void drain_input() {
    std::uint8_t scratch[512];
    com_port().read_queued(scratch, sizeof scratch);
    link_sleep(20);
}

void send_live_request() {
    send_read_request('V', LiveData::reply_size, 'V');
}
void send_identify() {
    send_read_request('I', identify_reply_size, 'I');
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
    send_read_request('d', item_reply_size, 'd', index);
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
    send_read_request('t', item_reply_size, 't', index);
}
void send_extra_read(std::uint8_t index) {
    send_read_request('d', item_reply_size, 'q', index);
}
void send_extra_write(std::uint8_t index, std::uint16_t value) {
    send_request('Q', index, high_byte(value), low_byte(value));
}
void send_map2d_read(std::uint8_t entry) {
    send_read_request('d', item_reply_size, '2', entry, entry);
}
void send_map2d_set(std::uint8_t entry, std::uint8_t value) {
    send_request('!', entry, entry, value);
}
void send_map_read(std::uint8_t row, std::uint8_t column) {
    send_read_request('d', item_reply_size, 'L', row, column);
}
void send_map_set(std::uint8_t row, std::uint8_t column, std::uint8_t value) {
    send_request('F', row, column, value);
}
void send_axis_read(std::uint8_t index) {
    send_read_request('d', item_reply_size, '}', index);
}
void send_axis_set(std::uint8_t index, std::uint16_t value) {
    send_request(']', index, high_byte(value), low_byte(value));
}
void send_map_gas_value_read(std::uint8_t entry) {
    send_read_request('d', item_reply_size, '|', entry, entry);
}
void send_map_gas_value_set(std::uint8_t entry, std::uint8_t value) {
    if (entry < 6) send_request('^', entry, entry, value);
}
void send_map_gas_point_read(std::uint8_t entry) {
    send_read_request('d', item_reply_size, '.', entry, entry);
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
    send_read_request('e', item_reply_size, 'P', index);
}
