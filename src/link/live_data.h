// The controller's running state as the last good "V" reply reported it: 32 words, each a
// 16-bit wire value (high byte first) kept in a 32-bit slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct LiveData {
    static constexpr int word_count = 32;
    static constexpr std::size_t reply_size = 3 + 2 * word_count;  // code, words, sum, ';'

    std::array<std::uint32_t, word_count> words{};
};

// The program's one live record.
LiveData& live_data();

// Requests the live record and stores it; a failed reply keeps the old values.
bool read_live_data();
