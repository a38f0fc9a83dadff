// The controller's request and reply frames. A request is
//   [code, p1, p2, p3, (code + p1 + p2 + p3) mod 256, ';']
// and a reply of fixed length n is
//   [code, data..., (sum of the data) mod 256, ';'].
// Writes and commands are never answered; every read is answered by one reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/line_model.h"

using request_frame_t = std::array<std::uint8_t, 6>;

constexpr std::uint8_t frame_terminator = ';';
// Every single-item read is answered by [code, b1, b2, b3, sum, ';'].
constexpr std::size_t item_reply_size = 6;
// The identification is answered by ['I', type, version, sum, ';'].
constexpr std::size_t identify_reply_size = 5;

// The 8-bit sum of [first, end) added to start.
std::uint8_t byte_sum(const std::uint8_t* first, const std::uint8_t* end, std::uint8_t start = 0);

// The frame of one request; parameters a request does not use are 0.
request_frame_t make_request(std::uint8_t code, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                             std::uint8_t p3 = 0);
// The one request buffer every sender fills.
request_frame_t& request_buffer();
// Writes the request buffer to the port.
void send_frame();
// How many requests have not left the port whole (a closed port, a device that went away).
// Writes are never answered, so this is how a run of writes learns the line is gone.
unsigned send_failures();

// Whether the first n of the received bytes hold a good reply with this code. Fewer than n
// received bytes, or n too short for a frame, fail.
bool reply_is_valid(const std::uint8_t* received, std::size_t received_count, std::size_t n,
                    std::uint8_t code);
// Reads an n-byte reply from the port and checks it. A good reply, read while the line is in
// step, clears the bad-reply count; a failed one adds to it and puts the line out of step, so the
// controller's next request goes after its barrier. The reply is then at the start of the port's
// receive buffer.
bool check_reply(std::size_t n, std::uint8_t code);

// The three data bytes of a single-item reply; a 16-bit value is in the last two, high first.
struct item_reply_t {
    std::uint8_t b1, b2, b3;
    std::uint16_t word() const { return static_cast<std::uint16_t>(b2 << 8 | b3); }
    bool operator==(const item_reply_t&) const = default;
};
// Reads and checks an item reply with this code (as check_reply does) and gives its data bytes.
std::optional<item_reply_t> read_item_reply(std::uint8_t code);
// The length of the whole controller reply that starts at bytes[0] and passes its check; 0 when
// the bytes start none.
std::size_t whole_controller_reply_length(const std::uint8_t* bytes, std::size_t n);
// Reads and checks the identification reply (or, when this identification only listened for the
// reply of one out, that reply). The good one is the controller's barrier from then on: the
// request and the reply that bring the line back in step. After that any whole identification
// reply is looked for among whatever comes: the identification is answered by nothing else, so
// one unlike it tells of another controller.
bool check_identify_reply();

// Consecutive failed controller checks, barriers' included. It stops at 255 so a silent
// controller stays visible.
std::uint8_t bad_reply_count();
void reset_bad_reply_count();
// The one decision that the controller's link is lost: forty failed checks in a row, or a line
// given up by give_up_link.
bool controller_link_lost();
// The line is gone for a reason no reply shows (a request could not be written).
void give_up_link();
// Runs a run of writes. Writes are never answered, so a request that could not be written is
// the only sign that the line is gone: then the link is given up (the main loop reports it) and
// the result is false.
bool write_or_give_up(const std::function<void()>& writes);

// Throws away stale input: whatever is queued, then a 20 ms pause.
void drain_input();

// Request senders. Each fills the request buffer and sends it, when the line lets it: a request
// goes to the controller only once it is known (link/com_port.h), so the identification may go
// first, and a write or command that cannot go out sends nothing and counts as a failed send. A
// 16-bit value travels high byte first.
void send_live_request();  // "V", reply "V" 67 bytes
// "I", reply "I" 5 bytes. False when it listened for the identification still out instead.
bool send_identify();
void send_petrol();                                                            // "B"
void send_auto();                                                              // "A"
void send_lpg();                                                               // "G"
void send_erase_errors();                                                      // "X"
void send_injector_mask(std::uint16_t mask);                                   // "O"
void send_param_read(std::uint8_t index);                                      // "d", reply "d"
void send_param_prepare(std::uint8_t index);                                   // "K"
void send_param_set(std::uint8_t index, std::uint16_t value);                  // "E"
void send_param_store(std::uint8_t index, std::uint16_t value);                // "D"
void send_work_time_read(std::uint8_t index);                                  // "t", reply "t"
void send_extra_read(std::uint8_t index);                                      // "q", reply "d"
void send_extra_write(std::uint8_t index, std::uint16_t value);                // "Q"
void send_map2d_read(std::uint8_t entry);                                      // "2", reply "d"
void send_map2d_set(std::uint8_t entry, std::uint8_t value);                   // "!"
void send_map_read(std::uint8_t row, std::uint8_t column);                     // "L", reply "d"
void send_map_set(std::uint8_t row, std::uint8_t column, std::uint8_t value);  // "F"
void send_axis_read(std::uint8_t index);                                       // "}", reply "d"
void send_axis_set(std::uint8_t index, std::uint16_t value);                   // "]"
void send_map_gas_value_read(std::uint8_t entry);                              // "|", reply "d"
// "^"; not sent for entries past the six corrections.
void send_map_gas_value_set(std::uint8_t entry, std::uint8_t value);
void send_map_gas_point_read(std::uint8_t entry);  // ".", reply "d"
// "%"; not sent for entries past the five points.
void send_map_gas_point_set(std::uint8_t entry, std::uint8_t value);
void send_table_prepare(std::uint8_t slot);                                       // "4"
void send_table_store(std::uint8_t slot, std::uint16_t value);                    // "7"
void send_word_prepare(std::uint8_t slot);                                        // ">"
void send_word_store(std::uint8_t slot, std::uint16_t value);                     // "_"
void send_car_prepare(std::uint8_t index);                                        // "M"
void send_car_store(std::uint8_t index, std::uint8_t byte1, std::uint8_t byte2);  // "U"
void send_car_read(std::uint8_t index);  // "P", reply "e" echoing the index
