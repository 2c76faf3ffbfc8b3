#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zoobrix {

// A fast, fixed 64-bit hash of bytes. Fixed: the compiled list index is written by the browser and read by
// the engine's web processes, so every build of the program must hash alike. Not for secrets.
inline std::uint64_t hashBytes(const char* data, std::size_t size, std::uint64_t seed = 0)
{
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t k2 = 0xBF58476D1CE4E5B9ULL;
    constexpr std::uint64_t k3 = 0x94D049BB133111EBULL;
    // Four lanes, so that long inputs (a whole file) are not held up by one multiplication at a time.
    std::uint64_t lanes[4] = {seed ^ k1, seed ^ k2, seed ^ k3, seed ^ (size * k1)};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, data + i + 8 * l, 8);
            lanes[l] = (lanes[l] ^ w) * k2;
            lanes[l] ^= lanes[l] >> 29;
        }
    }
    std::uint64_t h = lanes[0] ^ (lanes[1] * k1) ^ (lanes[2] * k3) ^ (lanes[3] * k2) ^ size;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * k2;
        h ^= h >> 31;
    }
    // The last bytes, read as a little-endian number (a copy of a length known only here would be a call).
    std::uint64_t last = 0;
    for (std::size_t j = size; j > i; --j) {
        last = (last << 8) | static_cast<unsigned char>(data[j - 1]);
    }
    h = (h ^ last ^ (static_cast<std::uint64_t>(size - i) << 56)) * k3;
    h ^= h >> 29;
    h *= k1;
    h ^= h >> 32;
    return h;
}

inline std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed = 0)
{
    return hashBytes(bytes.data(), bytes.size(), seed);
}

// The 32-bit hash by which the index finds a host.
inline std::uint32_t hashHost(std::string_view host)
{
    const std::uint64_t h = hashBytes(host);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

} // namespace zoobrix
