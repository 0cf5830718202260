#include "blend_pixels_mmx.h"

#include <cstddef>

#include "processor_has_mmx.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
// What a pass over a source pixel of alpha 0 reads in place of its destination pixel.
const Pixel32 kZeroPixel = 0;

// One pixel per pass, in the 64-bit MMX registers. The 16-bit lanes hold B, G, R, A of a pixel:
//
//     r = (s * a + d * (255 - a)) >> 8
//
// s * a + d * (255 - a) is at most 255 * 255 = 65025, so PADDUSW never saturates, and the result
// is at most 254 (the shift divides by 256, not 255). The alpha byte is repeated into all four
// bytes and widened, so every lane multiplies by a; 255 - a comes from widening 0xFFFFFFFF and
// subtracting. The lane computed for byte 3 is dropped: the new low three bytes are merged with
// the old top byte in an ordinary register, ((new ^ old) & 0x00FFFFFF) ^ old, before the one
// 32-bit store.
//
// A source pixel with alpha 0 must leave its destination pixel unread and unwritten. Rather than
// branch round it, which mispredicts on every change of alpha in a real image and costs more
// than the blend, the pass reads a constant zero pixel instead and stores to a scratch pixel of
// its own; the destination pixel is not touched. Reads and the store go to different places so
// that a run of alpha-0 pixels does not make each pass wait for the store of the one before.
//
// Both loops count down to zero and test only after a pass, so both counts must be at least 1.
// EMMS before leaving hands the registers back to x87 code.
//
// Every operand the loops change is early-clobbered: the compiler may otherwise give an input the
// register of one of them when it knows the two are equal (the row count and the column count of
// a square block whose size it can see), and the loops would overwrite it.

void BlendRowsMmx(std::int32_t columns, std::int32_t rows, std::ptrdiff_t dstRowGapBytes, Pixel32* dst,
                  const std::uint8_t* src)
{
    Pixel32 scratch;
    Pixel32* const scratchPixel = &scratch;
    const Pixel32* const zeroPixel = &kZeroPixel;
    const Pixel32* from;
    Pixel32* to;
    std::uint32_t column;
    std::uint32_t pixel;
    asm volatile(
        "pxor      %%mm0, %%mm0\n\t"  // zero, to widen bytes into 16-bit lanes
        "pcmpeqd   %%mm6, %%mm6\n\t"
        "punpcklbw %%mm0, %%mm6\n\t"  // 255 in every lane
        "1:\n\t"
        "movl      %[columns], %[column]\n\t"
        ".p2align 4\n\t"
        "2:\n\t"
        "movzbl    3(%[src]), %[pixel]\n\t"  // a
        "mov       %[dst], %[from]\n\t"
        "mov       %[dst], %[to]\n\t"
        "testl     %[pixel], %[pixel]\n\t"
        "cmovz     %[zero], %[from]\n\t"   // alpha 0: read the zero pixel
        "cmovz     %[scratch], %[to]\n\t"  // and store to the scratch pixel
        "imull     $0x01010101, %[pixel], %[pixel]\n\t"
        "movd      %[pixel], %%mm3\n\t"
        "punpcklbw %%mm0, %%mm3\n\t"  // a in every lane
        "movq      %%mm6, %%mm4\n\t"
        "psubw     %%mm3, %%mm4\n\t"  // 255 - a in every lane
        "movd      (%[src]), %%mm1\n\t"
        "punpcklbw %%mm0, %%mm1\n\t"
        "pmullw    %%mm3, %%mm1\n\t"  // s * a
        "movd      (%[from]), %%mm2\n\t"
        "punpcklbw %%mm0, %%mm2\n\t"
        "pmullw    %%mm4, %%mm2\n\t"  // d * (255 - a)
        "paddusw   %%mm2, %%mm1\n\t"
        "psrlw     $8, %%mm1\n\t"
        "packuswb  %%mm0, %%mm1\n\t"
        "movd      %%mm1, %[pixel]\n\t"
        "xorl      (%[from]), %[pixel]\n\t"
        "andl      $0x00FFFFFF, %[pixel]\n\t"
        "xorl      (%[from]), %[pixel]\n\t"  // new B, G, R under the old byte 3
        "movl      %[pixel], (%[to])\n\t"
        "add       $4, %[src]\n\t"
        "add       $4, %[dst]\n\t"
        "decl      %[column]\n\t"
        "jnz       2b\n\t"
        "add       %[gap], %[dst]\n\t"  // the source rows are contiguous: only dst skips
        "decl      %[rows]\n\t"
        "jnz       1b\n\t"
        "emms\n\t"
        : [src] "+&r"(src), [dst] "+&r"(dst), [rows] "+&rm"(rows), [column] "=&r"(column), [pixel] "=&r"(pixel),
          [from] "=&r"(from), [to] "=&r"(to)
        : [columns] "rm"(columns), [gap] "rm"(dstRowGapBytes), [scratch] "rm"(scratchPixel), [zero] "rm"(zeroPixel)
        : "cc", "memory", "mm0", "mm1", "mm2", "mm3", "mm4", "mm6");
}
#endif

}  // namespace

void BlendPixelsMmx(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                    Pixel32* dst, const std::uint8_t* src)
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
