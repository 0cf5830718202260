#pragma once

#include <cstdint>

// The blend rule stated plainly, as the tests' oracle: one channel of a source byte s with alpha a
// over a destination byte d. The kernel's own code never comes into it.
constexpr std::uint8_t ExpectedBlendChannel(unsigned s, unsigned d, unsigned a)
{
    return static_cast<std::uint8_t>((s * a + d * (255u - a)) / 256u);
}

// A whole destination pixel after one source pixel (B, G, R, A bytes) is laid over it: alpha 0
// keeps it bit for bit; otherwise bytes 0-2 follow the rule and byte 3 stays the destination's.
constexpr std::uint32_t ExpectedBlendPixel(std::uint32_t source, std::uint32_t destination)
{
    const unsigned a = source >> 24;
    if (a == 0)
        return destination;
    std::uint32_t result = destination & 0xFF000000u;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const unsigned s = (source >> shift) & 0xFFu;
        const unsigned d = (destination >> shift) & 0xFFu;
        result |= static_cast<std::uint32_t>(ExpectedBlendChannel(s, d, a)) << shift;
    }
    return result;
}
