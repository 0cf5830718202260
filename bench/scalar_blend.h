#pragma once

#include <cstdint>

#include "pixel32.h"

// The blend rule in plain C++, one channel at a time, for the benchmark to measure the MMX kernel
// against. Same contract as BlendPixelsMmx on a fitting, non-empty source.
inline void BlendPixelsScalar(std::int32_t dstWidth, std::int32_t srcWidth, std::int32_t srcHeight, Pixel32* dst,
                              const std::uint8_t* src)
{
    for (std::int32_t y = 0; y < srcHeight; ++y) {
        for (std::int32_t x = 0; x < srcWidth; ++x, src += 4) {
            const unsigned a = src[3];
            if (a == 0)
                continue;
            Pixel32& pixel = dst[x];
            const Pixel32 old = pixel;
            const unsigned b = (src[0] * a + (old & 0xFF) * (255 - a)) >> 8;
            const unsigned g = (src[1] * a + ((old >> 8) & 0xFF) * (255 - a)) >> 8;
            const unsigned r = (src[2] * a + ((old >> 16) & 0xFF) * (255 - a)) >> 8;
            pixel = (old & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
        dst += dstWidth;
    }
}
