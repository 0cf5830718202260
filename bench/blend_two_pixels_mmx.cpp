#include <cstdint>
#include <cstring>

#include "blend_rule_variants.h"

#if defined(__x86_64__) || defined(__i386__)
namespace {

// What a pass over a source pixel of alpha 0 reads in place of its destination pixel, and where
// it stores instead.
const Pixel32 kZeroPixel = 0;

// Two pixels a pass in one 64-bit MMX register. The bytes are split by masks and shifts, not by
// widening against zero: the even 16-bit lanes hold B and R of each pixel, the odd lanes G and A,
//
//     r = (s * a + d * (255 - a)) >> 8
//
// with a in both even lanes of a pixel and in its G lane. The A lane multiplies s by 0 and d by
// 256, so it gives back the destination's own byte 3 and no merge is needed. No lane sum exceeds
// 65280, so plain 16-bit adds never carry out. 255 - a is a ^ 255 since a is at most 255.
//
// A source pixel of alpha 0 reads a zero pixel and stores to a scratch pixel instead of its
// destination pixel, picked by conditional moves rather than a branch, which would mispredict on
// every change of alpha. The pair count is at least 1 and is tested after each pass.
void BlendPairsMmx(std::uint32_t pairs, Pixel32* dst, const std::uint8_t* src, Pixel32* scratch)
{
    const Pixel32* const zero = &kZeroPixel;
    const Pixel32 *from0, *from1;
    Pixel32 *to0, *to1;
    std::uint32_t alpha0, alpha1;
    asm volatile(
        "pcmpeqw   %%mm7, %%mm7\n\t"
        "psrlw     $8, %%mm7\n\t"  // 0x00FF in every lane
        "movl      $0x010000FF, %k[alpha0]\n\t"
        "movd      %k[alpha0], %%mm6\n\t"
        "punpckldq %%mm6, %%mm6\n\t"  // 255 in each G lane and 256 in each A lane, after the xor
        ".p2align 4\n\t"
        "1:\n\t"
        "movzbl    3(%[src]), %k[alpha0]\n\t"
        "movzbl    7(%[src]), %k[alpha1]\n\t"
        "mov       %[dst], %[from0]\n\t"
        "mov       %[dst], %[to0]\n\t"
        "lea       4(%[dst]), %[from1]\n\t"
        "lea       4(%[dst]), %[to1]\n\t"
        "testl     %k[alpha0], %k[alpha0]\n\t"
        "cmovz     %[zero], %[from0]\n\t"
        "cmovz     %[scratch0], %[to0]\n\t"
        "testl     %k[alpha1], %k[alpha1]\n\t"
        "cmovz     %[zero], %[from1]\n\t"
        "cmovz     %[scratch1], %[to1]\n\t"
        "movd      (%[from0]), %%mm2\n\t"
        "movd      (%[from1]), %%mm3\n\t"
        "punpckldq %%mm3, %%mm2\n\t"     // d: two pixels
        "movq      (%[src]), %%mm1\n\t"  // s: two pixels
        "movq      %%mm1, %%mm5\n\t"
        "psrld     $24, %%mm5\n\t"  // a in each G lane, 0 in each A lane
        "movq      %%mm5, %%mm4\n\t"
        "pslld     $16, %%mm4\n\t"
        "por       %%mm5, %%mm4\n\t"  // a in every even lane
        "movq      %%mm1, %%mm0\n\t"
        "pand      %%mm7, %%mm1\n\t"  // s: B, R
        "psrlw     $8, %%mm0\n\t"     // s: G, A
        "pmullw    %%mm4, %%mm1\n\t"
        "pmullw    %%mm5, %%mm0\n\t"
        "pxor      %%mm7, %%mm4\n\t"  // 255 - a
        "pxor      %%mm6, %%mm5\n\t"  // 255 - a in G, 256 in A
        "movq      %%mm2, %%mm3\n\t"
        "pand      %%mm7, %%mm2\n\t"  // d: B, R
        "psrlw     $8, %%mm3\n\t"     // d: G, A
        "pmullw    %%mm4, %%mm2\n\t"
        "pmullw    %%mm5, %%mm3\n\t"
        "paddw     %%mm2, %%mm1\n\t"
        "paddw     %%mm3, %%mm0\n\t"
        "psrlw     $8, %%mm1\n\t"  // B, R in the low bytes
        "psrlw     $8, %%mm0\n\t"
        "psllw     $8, %%mm0\n\t"  // G and the old byte 3 in the high bytes
        "por       %%mm0, %%mm1\n\t"
        "movd      %%mm1, (%[to0])\n\t"
        "psrlq     $32, %%mm1\n\t"
        "movd      %%mm1, (%[to1])\n\t"
        "add       $8, %[src]\n\t"
        "add       $8, %[dst]\n\t"
        "decl      %[pairs]\n\t"
        "jnz       1b\n\t"
        : [src] "+&r"(src), [dst] "+&r"(dst), [pairs] "+&r"(pairs), [alpha0] "=&r"(alpha0), [alpha1] "=&r"(alpha1),
          [from0] "=&r"(from0), [from1] "=&r"(from1), [to0] "=&r"(to0), [to1] "=&r"(to1)
        : [zero] "rm"(zero), [scratch0] "rm"(scratch), [scratch1] "rm"(scratch)
        : "cc", "memory", "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7");
}

}  // namespace
#endif

void BlendPixelsMmxTwoPixels(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                             std::int32_t srcHeight, Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight || srcWidth < 1 || srcHeight < 1)
        return;
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("mmx"))
        return;
    const auto pairs = static_cast<std::uint32_t>(srcWidth) / 2;
    Pixel32 scratch[2] = {0, 0};
    for (std::int32_t y = 0; y < srcHeight; ++y) {
        if (pairs > 0)
            BlendPairsMmx(pairs, dst, src, scratch);
        if (srcWidth % 2 != 0) {
            // The last pixel of an odd row, with a second source pixel of alpha 0 beside it: the
            // pass reads the source's eight bytes from here and never touches the destination
            // pixel after the row's end.
            Pixel32 pair[2] = {0, 0};
            std::memcpy(&pair[0], src + 8 * pairs, 4);
            BlendPairsMmx(1, dst + 2 * pairs, reinterpret_cast<const std::uint8_t*>(pair), scratch);
        }
        src += 4 * static_cast<std::size_t>(srcWidth);
        dst += dstWidth;
    }
    asm volatile("emms" ::: "memory");
#else
    static_cast<void>(dst);
    static_cast<void>(src);
#endif
}
