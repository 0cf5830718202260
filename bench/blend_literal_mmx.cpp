#include <cstddef>

#include "blend_rule_variants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// The rule one pixel a pass in the 64-bit MMX registers, in the plain order of the kernel's
// steps, without the tuning of the kernel the program calls (which passes over alpha 0 without a
// branch). The 16-bit lanes hold B, G, R, A:
//
//     r = (s * a + d * (255 - a)) >> 8
//
// every lane multiplies by a; the sum is at most 65025, so the saturating add never saturates.
// The lane of byte 3 is dropped: the old byte 3 is put back in an ordinary register before the
// one 32-bit store. A pixel of alpha 0 is branched round, neither read nor written. The row count
// lives in memory across the inner loop; both counts go down to zero and are tested after a
// pass, so both must be at least 1. CPUID is asked on every call, before the loops; EMMS after.
void BlendPixelsMmxLiteral(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                           Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight)
        return;
    if (srcWidth < 1 || srcHeight < 1)
        return;  // the loops test their counts after a pass
    const std::ptrdiff_t gap = static_cast<std::ptrdiff_t>(dstWidth - srcWidth) * 4;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((edx & 0x800000u) == 0)
        return;
    std::int32_t rows = srcHeight;
    std::uint32_t column, alpha, spread;
    asm volatile(
        "pxor      %%mm0, %%mm0\n\t"
        "1:\n\t"
        "movl      %[columns], %[column]\n\t"
        "2:\n\t"
        "movzbl    3(%[src]), %[alpha]\n\t"
        "testl     %[alpha], %[alpha]\n\t"
        "jz        3f\n\t"
        "movl      %[alpha], %[spread]\n\t"
        "shll      $8, %[spread]\n\t"
        "orl       %[spread], %[alpha]\n\t"
        "movl      %[alpha], %[spread]\n\t"
        "shll      $16, %[spread]\n\t"
        "orl       %[spread], %[alpha]\n\t"
        "movd      %[alpha], %%mm3\n\t"
        "punpcklbw %%mm0, %%mm3\n\t"
        "movl      $0xFFFFFFFF, %[spread]\n\t"
        "movd      %[spread], %%mm4\n\t"
        "punpcklbw %%mm0, %%mm4\n\t"
        "psubw     %%mm3, %%mm4\n\t"
        "movd      (%[src]), %%mm1\n\t"
        "punpcklbw %%mm0, %%mm1\n\t"
        "pmullw    %%mm3, %%mm1\n\t"
        "movd      (%[dst]), %%mm2\n\t"
        "punpcklbw %%mm0, %%mm2\n\t"
        "pmullw    %%mm4, %%mm2\n\t"
        "paddusw   %%mm2, %%mm1\n\t"
        "psrlw     $8, %%mm1\n\t"
        "packuswb  %%mm0, %%mm1\n\t"
        "movd      %%mm1, %[alpha]\n\t"
        "andl      $0x00FFFFFF, %[alpha]\n\t"
        "movl      (%[dst]), %[spread]\n\t"
        "andl      $0xFF000000, %[spread]\n\t"
        "orl       %[spread], %[alpha]\n\t"
        "movl      %[alpha], (%[dst])\n\t"
        "3:\n\t"
        "add       $4, %[src]\n\t"
        "add       $4, %[dst]\n\t"
        "decl      %[column]\n\t"
        "jnz       2b\n\t"
        "add       %[gap], %[dst]\n\t"
        "decl      %[rows]\n\t"
        "jnz       1b\n\t"
        "emms\n\t"
        : [src] "+&r"(src), [dst] "+&r"(dst), [rows] "+m"(rows), [column] "=&r"(column), [alpha] "=&r"(alpha),
          [spread] "=&r"(spread)
        : [columns] "rm"(srcWidth), [gap] "rm"(gap)
        : "cc", "memory", "mm0", "mm1", "mm2", "mm3", "mm4");
#else
    static_cast<void>(gap);
    static_cast<void>(dst);
    static_cast<void>(src);
#endif
}
