#pragma once

#include <cstdint>

#include "pixel32.h"

// The program's blend rule written other ways, for the benchmark to set beside the kernel the
// program calls. Each has the kernel's arguments and contract:
//
//     r = (s * a + d * (255 - a)) >> 8      for bytes 0, 1 and 2 of each pixel
//
// a source pixel of alpha 0 leaves its destination pixel unread and unwritten, byte 3 of the
// destination is kept, and a source that does not fit (dstWidth < srcWidth or dstHeight <
// srcHeight) or is empty leaves the destination untouched, as does a processor without the
// instructions the variant needs.

// One pixel a pass in MMX, the kernel's steps in their plain order: a branch round each alpha-0
// pixel, the row count kept in memory across the inner loop, CPUID asked on every call.
void BlendPixelsMmxLiteral(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                           Pixel32* dst, const std::uint8_t* src);

// Two pixels a pass in the MMX registers, bytes split into lanes with masks and shifts.
void BlendPixelsMmxTwoPixels(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                             std::int32_t srcHeight, Pixel32* dst, const std::uint8_t* src);

// Four pixels a pass in SSE2.
void BlendPixelsSse2(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                     Pixel32* dst, const std::uint8_t* src);

// Eight pixels a pass in AVX2.
void BlendPixelsAvx2(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                     Pixel32* dst, const std::uint8_t* src);
