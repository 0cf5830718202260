/*
 * Blends a source block into the top left of a destination in place, with ordinary integer
 * arithmetic on whole 32-bit pixels.
 */
#include "blend_rule_variants.h"

// One channel at a time, as the rule reads, with a branch round alpha 0.
void BlendPixelsScalar(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                       Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight || srcWidth < 1 || srcHeight < 1)
        return;
    for (std::int32_t y = 0; y < srcHeight; ++y) {
        for (std::int32_t x = 0; x < srcWidth; ++x, src += 4) {
            const unsigned a = src[3];
            if (a == 0)
                continue;
            // Only reached for nonzero alpha, which keeps skipped pixels unread; the loop header
            // still advances src past them.
            Pixel32& pixel = dst[x];
            const Pixel32 old = pixel;
            // With s = 200, a = 128 and d = 100: 25600 + 12700 = 38300, and >> 8 gives 149. The
            // sum peaks at 65025, so a result is at most 254 and cannot spill into the next
            // channel.
            const unsigned b = (src[0] * a + (old & 0xFF) * (255 - a)) >> 8;
            const unsigned g = (src[1] * a + ((old >> 8) & 0xFF) * (255 - a)) >> 8;
            const unsigned r = (src[2] * a + ((old >> 16) & 0xFF) * (255 - a)) >> 8;
            pixel = (old & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
        dst += dstWidth;
    }
}
