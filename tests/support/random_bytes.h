/*
 * Draws uniformly random bytes from a generator the caller seeds and owns, so the same seed gives
 * a test the same bytes.
 */
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace test_support {

// `size` bytes drawn from `rng`.
inline std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t size) {
    // Drawn as int over 0..255 and narrowed, since uniform_int_distribution does not accept
    // byte-sized types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
    return bytes;
}

}  // namespace test_support
