#include "blend_pixels_mmx.h"

#include <cstddef>

#include "processor_has_mmx.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
// One pixel per pass, in the 64-bit MMX registers. The 16-bit lanes hold B, G, R, A of a pixel:
//
//     r = (s * a + d * (255 - a)) >> 8
//
// s * a + d * (255 - a) is at most 255 * 255 = 65025, so PADDUSW never saturates, and the result
// is at most 254 (the shift divides by 256, not 255). The alpha byte is repeated into all four
// bytes and widened, so every lane multiplies by a; 255 - a comes from widening 0xFFFFFFFF and
// subtracting. The lane computed for byte 3 is dropped: byte 3 of the destination is put back from
// the old pixel in an ordinary register before the one 32-bit store. A source alpha of 0 skips
// the pixel without touching the destination. Both loops count down to zero and test only after
// a pass, so both counts must be at least 1. EMMS before leaving hands the registers back to x87.
void BlendRowsMmx(std::int32_t columns, std::int32_t rows, std::ptrdiff_t dstRowGapBytes,
                  Pixel32* dst, const std::uint8_t* src)
{
    std::uint32_t column;
    std::uint32_t pixel;
    std::uint32_t oldPixel;
    asm volatile(
        "pxor      %%mm0, %%mm0\n\t"          // zero, to widen bytes into 16-bit lanes
        "pcmpeqd   %%mm6, %%mm6\n\t"
        "punpcklbw %%mm0, %%mm6\n\t"          // 255 in every lane
        "1:\n\t"
        "movl      %[columns], %[column]\n\t"
        "2:\n\t"
        "movzbl    3(%[src]), %[pixel]\n\t"   // a
        "testl     %[pixel], %[pixel]\n\t"
        "jz        3f\n\t"
        "imull     $0x01010101, %[pixel], %[pixel]\n\t"
        "movd      %[pixel], %%mm3\n\t"
        "punpcklbw %%mm0, %%mm3\n\t"          // a in every lane
        "movq      %%mm6, %%mm4\n\t"
        "psubw     %%mm3, %%mm4\n\t"          // 255 - a in every lane
        "movd      (%[src]), %%mm1\n\t"
        "punpcklbw %%mm0, %%mm1\n\t"
        "pmullw    %%mm3, %%mm1\n\t"          // s * a
        "movl      (%[dst]), %[oldPixel]\n\t"
        "movd      %[oldPixel], %%mm2\n\t"
        "punpcklbw %%mm0, %%mm2\n\t"
        "pmullw    %%mm4, %%mm2\n\t"          // d * (255 - a)
        "paddusw   %%mm2, %%mm1\n\t"
        "psrlw     $8, %%mm1\n\t"
        "packuswb  %%mm0, %%mm1\n\t"
        "movd      %%mm1, %[pixel]\n\t"
        "andl      $0x00FFFFFF, %[pixel]\n\t"
        "andl      $0xFF000000, %[oldPixel]\n\t"
        "orl       %[oldPixel], %[pixel]\n\t"
        "movl      %[pixel], (%[dst])\n\t"
        "3:\n\t"
        "add       $4, %[src]\n\t"
        "add       $4, %[dst]\n\t"
        "decl      %[column]\n\t"
        "jnz       2b\n\t"
        "add       %[gap], %[dst]\n\t"        // the source rows are contiguous: only dst skips
        "decl      %[rows]\n\t"
        "jnz       1b\n\t"
        "emms\n\t"
        : [src] "+r"(src), [dst] "+r"(dst), [rows] "+rm"(rows), [column] "=&r"(column),
          [pixel] "=&r"(pixel), [oldPixel] "=&r"(oldPixel)
        : [columns] "rm"(columns), [gap] "rm"(dstRowGapBytes)
        : "cc", "memory", "mm0", "mm1", "mm2", "mm3", "mm4", "mm6");
}
#endif

}  // namespace

void BlendPixelsMmx(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                    std::int32_t srcHeight, Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight)
        return;  // the source is never clipped: one that does not fit is not blended at all
    // The loops test their counts only after a pass; an empty source must not enter them.
    if (srcWidth < 1 || srcHeight < 1)
        return;

    const std::ptrdiff_t dstRowGapBytes =
        static_cast<std::ptrdiff_t>(dstWidth - srcWidth) * static_cast<std::ptrdiff_t>(sizeof(Pixel32));

    if (!ProcessorHasMmx())
        return;  // there is no path without MMX: the destination keeps its pixels

#if defined(__x86_64__) || defined(__i386__)
    BlendRowsMmx(srcWidth, srcHeight, dstRowGapBytes, dst, src);
#else
    static_cast<void>(dstRowGapBytes);
    static_cast<void>(dst);
    static_cast<void>(src);
#endif
}
