#pragma once

#include <cstdint>

#include "pixel32.h"

// Lays srcHeight rows of srcWidth source pixels (contiguous rows, alpha in byte 3) over the start of
// a destination block whose rows are dstWidth pixels long, in place, with the MMX instructions:
//
//     r = (s * a + d * (255 - a)) >> 8      for bytes 0, 1 and 2 of each pixel
//
// A source pixel whose alpha is 0 leaves its destination pixel unread and unwritten; byte 3 of the
// destination is always kept. A source that does not fit (dstWidth < srcWidth or dstHeight <
// srcHeight), an empty source, or a processor without MMX leaves the destination untouched.
void BlendPixelsMmx(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                    Pixel32* dst, const std::uint8_t* src);
