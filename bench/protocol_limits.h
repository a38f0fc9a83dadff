// What the controller protocol itself costs on a 57600 baud line: the bytes of each fixed
// sequence on the wire plus the pauses the protocol states, rounded to the 2 ms timer period as
// the controller has always seen them. Built from the protocol's own sequences, never from what
// the program sent, so an extra pause or retry shows as a higher ratio, not a higher limit.
#pragma once

#include "controller_sim/controller_sim.h"

namespace bench_support {

// 10 bits a byte with start and stop bit at 57600 baud.
constexpr double seconds_per_byte =
    static_cast<double>(sim::controller_sim_t::byte_time.count()) / 1e9;

namespace protocol {

constexpr int frame = 6;        // every request, and every item reply
constexpr int live_reply = 67;  // the live record's reply

// A pause as the controller sees it: rounded up to the 2 ms timer period (5 becomes 6).
constexpr double pause_s(int ms) {
    return ((ms + 1) / 2 * 2) / 1000.0;
}
constexpr double wire_s(int bytes) {
    return bytes * seconds_per_byte;
}

// The whole-image read: drain (20 ms), word 0 without a pause before it, then every other item
// and the live record each after a 5 ms pause, each a request and its reply.
constexpr int image_items = 63 + 16 + 12 + 84 + 17 + 6 + 5 + 64;
constexpr double image_read_s() {
    return pause_s(20) + wire_s(2 * frame) + image_items * (pause_s(5) + wire_s(2 * frame)) +
           pause_s(5) + wire_s(frame + live_reply);
}

// One three-request item write with its three pauses, plus the 10 ms between items.
constexpr double item_write_s(int a, int b, int c) {
    return wire_s(3 * frame) + pause_s(a) + pause_s(b) + pause_s(c) + pause_s(10);
}

// The whole-image write: words 63..1, the six blocks each after 30 ms, three settles of 20 x
// 50 ms around word 0 and the switch to petrol (one request, never answered).
constexpr double image_write_s() {
    const double settle = 20 * pause_s(50);
    return 63 * item_write_s(10, 30, 20) + 6 * pause_s(30) + 16 * item_write_s(10, 30, 10) +
           12 * item_write_s(10, 30, 10) + 84 * item_write_s(10, 20, 20) +
           17 * item_write_s(10, 20, 30) + 6 * item_write_s(10, 30, 10) +
           5 * item_write_s(10, 30, 10) + settle + wire_s(3 * frame) + pause_s(10) + pause_s(30) +
           pause_s(20) + settle + wire_s(frame) + settle;
}

// One parameter word: three requests after pauses of 10, 30 and 20 ms.
constexpr double param_write_s() {
    return wire_s(3 * frame) + pause_s(10) + pause_s(30) + pause_s(20);
}

}  // namespace protocol
}  // namespace bench_support
