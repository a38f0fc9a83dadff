#include "diagnostics/obd_frames.h"

std::uint8_t obd_sum(const std::uint8_t* first, const std::uint8_t* last, std::uint8_t seed) {
    unsigned sum = seed;
    for (; first != last; ++first) sum += *first;
    return static_cast<std::uint8_t>(sum);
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

bool obd_var_reply_ok(const std::uint8_t* received, std::size_t count, std::uint8_t code) {
    const std::size_t size = obd_var_reply_size(received, count);
    if (size == 0 || count < size) return false;
    return received[0] == code && received[size - 2] == obd_sum(received, received + size - 2) &&
           received[size - 1] == obd_terminator;
}
