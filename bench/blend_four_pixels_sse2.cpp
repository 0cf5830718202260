#include <cstdint>
#include <cstring>

#include "blend_rule_variants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace {

// What a pass reads in place of a destination pixel whose source alpha is 0.
const Pixel32 kZeroPixel = 0;

// Where a pass stores in place of such a pixel: one slot a lane, since stores to a single
// address from many passes in flight queue behind one another.
struct Scratch {
    Pixel32 lane[4];
};

// Four pixels in one SSE2 register. The bytes are split by masks and shifts: the even 16-bit
// lanes hold B and R of each pixel, the odd lanes G and A,
//
//     r = (s * a + d * (255 - a)) >> 8
//
// with a in both even lanes of a pixel and in its G lane. The A lane multiplies s by 0 and d by
// 256, so it gives back the destination's own byte 3. No lane sum exceeds 65280, so 16-bit adds
// never carry out; 255 - a is a ^ 255.
__attribute__((target("sse2"), always_inline)) inline __m128i Blend(__m128i s, __m128i d)
{
    const __m128i lanes = _mm_set1_epi16(0x00FF);
    const __m128i oddComplement = _mm_set1_epi32(0x010000FF);  // 255 in G, 256 in A after the xor
    const __m128i aOdd = _mm_srli_epi32(s, 24);                // a in G, 0 in A
    const __m128i aEven = _mm_or_si128(aOdd, _mm_slli_epi32(aOdd, 16));
    const __m128i even = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, lanes), aEven),
                                       _mm_mullo_epi16(_mm_and_si128(d, lanes), _mm_xor_si128(aEven, lanes)));
    const __m128i odd = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), aOdd),
                                      _mm_mullo_epi16(_mm_srli_epi16(d, 8), _mm_xor_si128(aOdd, oddComplement)));
    return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(lanes, odd));
}

// Four pixels whose source alphas are all non-zero: read and written whole.
__attribute__((target("sse2"), always_inline)) inline void BlendWhole(Pixel32* dst, const std::uint8_t* src)
{
    auto* to = reinterpret_cast<__m128i*>(dst);
    _mm_storeu_si128(to, Blend(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), _mm_loadu_si128(to)));
}

// Four pixels of any alphas, without a branch on them. SSE2 has no masked load, and its masked
// store bypasses the cache: each destination pixel is read from its place or, when its source
// alpha is 0, from a zero pixel, and stored to its place or to a scratch slot. dst is an
// address, not a pointer: in a short last group it runs past the row onto lanes whose source
// alpha is 0, which are neither read nor written.
__attribute__((target("sse2"), always_inline)) inline void BlendMasked(std::uintptr_t dst, const std::uint8_t* src,
                                                                       Scratch& scratch)
{
    const Pixel32* zero = &kZeroPixel;
    // Hidden from the optimiser: knowing the pixel is 0, it would branch round the loads.
    asm("" : "+r"(zero));
    const auto at = [dst](int k) { return reinterpret_cast<Pixel32*>(dst + 4 * static_cast<unsigned>(k)); };
    const bool b0 = src[3] != 0, b1 = src[7] != 0, b2 = src[11] != 0, b3 = src[15] != 0;
    const Pixel32* from0 = b0 ? at(0) : zero;
    const Pixel32* from1 = b1 ? at(1) : zero;
    const Pixel32* from2 = b2 ? at(2) : zero;
    const Pixel32* from3 = b3 ? at(3) : zero;
    Pixel32* to0 = b0 ? at(0) : &scratch.lane[0];
    Pixel32* to1 = b1 ? at(1) : &scratch.lane[1];
    Pixel32* to2 = b2 ? at(2) : &scratch.lane[2];
    Pixel32* to3 = b3 ? at(3) : &scratch.lane[3];
    const __m128i d = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(*from0)), _mm_cvtsi32_si128(static_cast<int>(*from1))),
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(*from2)), _mm_cvtsi32_si128(static_cast<int>(*from3))));
    const __m128i r = Blend(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), d);
    *to0 = static_cast<Pixel32>(_mm_cvtsi128_si32(r));
    *to1 = static_cast<Pixel32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, 1)));
    *to2 = static_cast<Pixel32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, 2)));
    *to3 = static_cast<Pixel32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, 3)));
}

enum class Run { Transparent, Blended, Mixed };

// What a run of 64 source pixels holds: alpha 0 throughout, none of alpha 0, or both. Deciding
// once a run keeps the branch predictable where alphas change from pixel to pixel; a branch on
// each group of four would mispredict on many of them.
constexpr int kRun = 64;
__attribute__((target("sse2"), always_inline)) inline Run Classify(const std::uint8_t* src)
{
    __m128i low = _mm_set1_epi8(-1), high = _mm_setzero_si128();
    for (int k = 0; k < kRun / 4; ++k) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * k));
        low = _mm_min_epu8(low, s);
        high = _mm_max_epu8(high, s);
    }
    const int alphas = 0x8888;  // the mask bits of the alpha bytes
    const __m128i zero = _mm_setzero_si128();
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero)) & alphas) == alphas)
        return Run::Transparent;
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero)) & alphas) == 0)
        return Run::Blended;
    return Run::Mixed;
}

__attribute__((target("sse2"))) void BlendRowsSse2(std::int32_t dstWidth, std::int32_t srcWidth, std::int32_t srcHeight,
                                                   Pixel32* dst, const std::uint8_t* src)
{
    Scratch scratch{};
    for (std::int32_t y = 0; y < srcHeight; ++y) {
        const auto row = reinterpret_cast<std::uintptr_t>(dst);
        std::int32_t x = 0;
        for (; x + kRun <= srcWidth; x += kRun) {
            const std::uint8_t* from = src + 4 * x;
            switch (Classify(from)) {
            case Run::Transparent: break;
            case Run::Blended:
                for (int k = 0; k < kRun; k += 4)
                    BlendWhole(dst + x + k, from + 4 * k);
                break;
            case Run::Mixed:
                for (int k = 0; k < kRun; k += 4)
                    BlendMasked(row + 4 * static_cast<unsigned>(x + k), from + 4 * k, scratch);
                break;
            }
        }
        for (; x + 4 <= srcWidth; x += 4)
            BlendMasked(row + 4 * static_cast<unsigned>(x), src + 4 * x, scratch);
        if (x < srcWidth) {
            // The row's last pixels, with source pixels of alpha 0 after them: the source is
            // never read past its end.
            std::uint8_t last[16] = {};
            std::memcpy(last, src + 4 * x, 4 * static_cast<std::size_t>(srcWidth - x));
            BlendMasked(row + 4 * static_cast<unsigned>(x), last, scratch);
        }
        src += 4 * static_cast<std::size_t>(srcWidth);
        dst += dstWidth;
    }
}

}  // namespace
#endif

void BlendPixelsSse2(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                     Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight || srcWidth < 1 || srcHeight < 1)
        return;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("sse2"))
        BlendRowsSse2(dstWidth, srcWidth, srcHeight, dst, src);
#else
    static_cast<void>(dst);
    static_cast<void>(src);
#endif
}
