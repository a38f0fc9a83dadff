#include "link/live_data.h"

#include "link/frames.h"
#include "platform/com_port.h"

LiveData& live_data() {
    static LiveData record;
    return record;
}

bool read_live_data() {
    send_live_request();
    if (!check_reply(LiveData::reply_size, 'V')) return false;
    const std::uint8_t* reply = com_port().rx_buffer();
    for (int k = 0; k < LiveData::word_count; ++k) {
        live_data().words[k] = static_cast<std::uint32_t>(reply[1 + 2 * k] << 8 | reply[2 + 2 * k]);
    }
    return true;
}
