// The record of car and installation data the installer keeps in the controller: 64 words of
// 16 bits, word i in bytes 2i (low) and 2i + 1 (high).
#pragma once

#include <array>
#include <cstdint>

struct CarData {
    static constexpr int size = 128;
    static constexpr int word_count = size / 2;

    std::array<std::uint8_t, size> bytes{};

    std::uint16_t word(int i) const {
        return static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    void set_word(int i, std::uint16_t value) {
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
};

// The program's copy of the controller's car-data record.
CarData& car_data();
