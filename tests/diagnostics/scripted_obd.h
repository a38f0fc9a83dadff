// The OBD interface's frames, and the stand-in controller (support/scripted_controller.h) in
// the place of the OBD interface.
#pragma once

#include <cstdint>

#include "support/scripted_controller.h"

namespace test_support {

// Reply frames of the OBD interface.
inline bytes_t obd_fixed(std::uint8_t code, const bytes_t& data) {
    bytes_t reply{code};
    reply.insert(reply.end(), data.begin(), data.end());
    unsigned sum = 26;
    for (std::uint8_t b : reply) sum += b;
    reply.push_back(static_cast<std::uint8_t>(sum));
    reply.push_back('%');
    return reply;
}

inline bytes_t obd_var(const bytes_t& data, std::uint8_t code = 'R') {
    bytes_t body{static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    return obd_fixed(code, body);
}

inline bytes_t obd_status(std::uint8_t state, std::uint32_t new_data, std::uint32_t enabled) {
    bytes_t data{state};
    for (std::uint32_t mask : {new_data, enabled}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.push_back(static_cast<std::uint8_t>(mask >> shift));
        }
    }
    return obd_fixed('S', data);
}

inline bytes_t obd_request_bytes(char code, std::uint8_t parameter) {
    const auto c = static_cast<std::uint8_t>(code);
    return {c, parameter, static_cast<std::uint8_t>(26 + c + parameter), '%'};
}

// The OBD interface's requests: 4 bytes; the reading requests wait for a reply.
inline const request_shape_t obd_requests{
    4, [](const bytes_t& r) { return r[0] == 'R' || (r[0] == 'P' && r[1] >= 0x20); }};

}  // namespace test_support
