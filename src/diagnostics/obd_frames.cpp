#include "diagnostics/obd_frames.h"

#include "link/frames.h"

std::uint8_t obd_sum(const std::uint8_t* first, const std::uint8_t* last, std::uint8_t seed) {
    return byte_sum(first, last, seed);
}

ObdRequest make_obd_request(std::uint8_t code, std::uint8_t parameter) {
    ObdRequest request{code, parameter, 0, obd_terminator};
    request[2] = obd_sum(request.data(), request.data() + 2);
    return request;
}

bool obd_fixed_reply_ok(const std::uint8_t* received, std::size_t count, std::size_t n,
                        std::uint8_t code) {
    if (n < 3 || count < n) return false;
    return received[0] == code && received[n - 2] == obd_sum(received, received + n - 2) &&
           received[n - 1] == obd_terminator;
}

std::size_t obd_var_reply_size(const std::uint8_t* received, std::size_t count) {
    if (count < 2) return 0;
    return std::size_t{received[1]} + 4;
}

// Once its length byte is read, a variable-length reply is checked as a fixed one of that length.
bool obd_var_reply_ok(const std::uint8_t* received, std::size_t count, std::uint8_t code) {
    const std::size_t size = obd_var_reply_size(received, count);
    return size != 0 && obd_fixed_reply_ok(received, count, size, code);
}

std::size_t obd_whole_reply_length(const std::uint8_t* received, std::size_t count) {
    if (count == 0) return 0;
    // The interface's answer and its status reply share their code; they differ in length.
    for (const std::size_t n : {obd_interface_reply_size, obd_status_reply_size}) {
        if (obd_fixed_reply_ok(received, count, n, 'S')) return n;
    }
    return obd_var_reply_ok(received, count, 'R') ? obd_var_reply_size(received, count) : 0;
}
