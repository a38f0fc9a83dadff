// The framing of the OBD interface that the controller carries on its serial line. A request is
//   [code, parameter, (26 + code + parameter) mod 256, '%']
// a fixed-length reply of n bytes is
//   [code, data..., (26 + bytes 0 to n-3) mod 256, '%']
// and a variable-length reply with L data bytes is
//   [code, L, data..., (26 + code + L + data) mod 256, '%'].
// Everything here works on bytes already received; nothing reads past the count it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using ObdRequest = std::array<std::uint8_t, 4>;

constexpr std::uint8_t obd_terminator = '%';
constexpr std::uint8_t obd_check_seed = 26;
// The fixed lengths of the interface's answer to its query and of its status reply, both 'S'.
constexpr std::size_t obd_interface_reply_size = 7;
constexpr std::size_t obd_status_reply_size = 12;
// The longest variable-length reply: 255 data bytes and four bytes of framing.
constexpr std::size_t obd_max_reply_size = 255 + 4;

// seed plus the bytes of [first, last), modulo 256.
std::uint8_t obd_sum(const std::uint8_t* first, const std::uint8_t* last,
                     std::uint8_t seed = obd_check_seed);

ObdRequest make_obd_request(std::uint8_t code, std::uint8_t parameter);

// Whether the first n of count received bytes are a good fixed-length reply with this code.
bool obd_fixed_reply_ok(const std::uint8_t* received, std::size_t count, std::size_t n,
                        std::uint8_t code);
// The whole length a variable-length reply announces in its second byte; 0 while fewer than two
// bytes are there.
std::size_t obd_var_reply_size(const std::uint8_t* received, std::size_t count);
// Whether the received bytes start with a complete, good variable-length reply with this code.
bool obd_var_reply_ok(const std::uint8_t* received, std::size_t count, std::uint8_t code);
// The length of the whole, good reply of the interface (its answer, a status or a variable-length
// reply) that starts at received[0]; 0 when the bytes start none.
std::size_t obd_whole_reply_length(const std::uint8_t* received, std::size_t count);
