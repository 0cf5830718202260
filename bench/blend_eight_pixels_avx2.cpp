#include <cstdint>

#include "blend_rule_variants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// Where a pass stores in place of a destination pixel whose source alpha is 0: one slot a lane,
// since stores to a single address from many passes in flight queue behind one another.
struct Scratch {
    Pixel32 lane[8];
};

// Eight pixels in one AVX2 register. The bytes are split by masks and shifts: the even 16-bit
// lanes hold B and R of each pixel, the odd lanes G and A,
//
//     r = (s * a + d * (255 - a)) >> 8
//
// with a in both even lanes of a pixel and in its G lane. The A lane multiplies s by 0 and d by
// 256, so it gives back the destination's own byte 3. No lane sum exceeds 65280, so 16-bit adds
// never carry out; 255 - a is a ^ 255.
__attribute__((target("avx2"), always_inline)) inline __m256i Blend(__m256i s, __m256i d)
{
    const __m256i lanes = _mm256_set1_epi16(0x00FF);
    const __m256i oddComplement = _mm256_set1_epi32(0x010000FF);  // 255 in G, 256 in A after the xor
    const __m256i aOdd = _mm256_srli_epi32(s, 24);                // a in G, 0 in A
    const __m256i aEven = _mm256_or_si256(aOdd, _mm256_slli_epi32(aOdd, 16));
    const __m256i even =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, lanes), aEven),
                         _mm256_mullo_epi16(_mm256_and_si256(d, lanes), _mm256_xor_si256(aEven, lanes)));
    const __m256i odd =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), aOdd),
                         _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), _mm256_xor_si256(aOdd, oddComplement)));
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(lanes, odd));
}

// Eight pixels whose source alphas are all non-zero: read and written whole.
__attribute__((target("avx2"), always_inline)) inline void BlendWhole(Pixel32* dst, const std::uint8_t* src)
{
    auto* to = reinterpret_cast<__m256i*>(dst);
    _mm256_storeu_si256(to, Blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), _mm256_loadu_si256(to)));
}

// Eight pixels of any alphas, without a branch on them. The destination is read with a masked
// load, which does not touch the pixels left out of its mask, and written a pixel at a time, each
// to its place or to a scratch slot: AVX2's masked store takes several times as long as the
// blend on some processors. dst is an address, not a pointer: in a short last group it runs past
// the row onto lanes that are neither read nor written.
__attribute__((target("avx2"), always_inline)) inline void BlendMasked(std::uintptr_t dst, __m256i s, Scratch& scratch)
{
    const __m256i blendedLanes = _mm256_cmpgt_epi32(_mm256_srli_epi32(s, 24), _mm256_setzero_si256());
    const auto blended = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(blendedLanes)));
    const __m256i r = Blend(s, _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), blendedLanes));
    const auto at = [&](unsigned k) {
        return (blended >> k & 1) != 0 ? reinterpret_cast<Pixel32*>(dst + 4 * k) : &scratch.lane[k];
    };
    const __m128i low = _mm256_castsi256_si128(r), high = _mm256_extracti128_si256(r, 1);
    *at(0) = static_cast<Pixel32>(_mm_cvtsi128_si32(low));
    *at(1) = static_cast<Pixel32>(_mm_extract_epi32(low, 1));
    *at(2) = static_cast<Pixel32>(_mm_extract_epi32(low, 2));
    *at(3) = static_cast<Pixel32>(_mm_extract_epi32(low, 3));
    *at(4) = static_cast<Pixel32>(_mm_cvtsi128_si32(high));
    *at(5) = static_cast<Pixel32>(_mm_extract_epi32(high, 1));
    *at(6) = static_cast<Pixel32>(_mm_extract_epi32(high, 2));
    *at(7) = static_cast<Pixel32>(_mm_extract_epi32(high, 3));
}

enum class Run { Transparent, Blended, Mixed };

// What a run of 64 source pixels holds: alpha 0 throughout, none of alpha 0, or both. Deciding
// once a run keeps the branch predictable where alphas change from pixel to pixel; a branch on
// each group of eight would mispredict on most of them and cost more than the masked path.
constexpr int kRun = 64;
__attribute__((target("avx2"), always_inline)) inline Run Classify(const std::uint8_t* src)
{
    __m256i low = _mm256_set1_epi8(-1), high = _mm256_setzero_si256();
    for (int k = 0; k < kRun / 8; ++k) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * k));
        low = _mm256_min_epu8(low, s);
        high = _mm256_max_epu8(high, s);
    }
    const unsigned alphas = 0x88888888u;  // the mask bits of the alpha bytes
    const __m256i zero = _mm256_setzero_si256();
    if ((static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, zero))) & alphas) == alphas)
        return Run::Transparent;
    if ((static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, zero))) & alphas) == 0)
        return Run::Blended;
    return Run::Mixed;
}

__attribute__((target("avx2"))) void BlendRowsAvx2(std::int32_t dstWidth, std::int32_t srcWidth, std::int32_t srcHeight,
                                                   Pixel32* dst, const std::uint8_t* src)
{
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    Scratch scratch{};
    for (std::int32_t y = 0; y < srcHeight; ++y) {
        std::int32_t x = 0;
        for (; x + kRun <= srcWidth; x += kRun) {
            const std::uint8_t* from = src + 4 * x;
            switch (Classify(from)) {
            case Run::Transparent: break;
            case Run::Blended:
                for (int k = 0; k < kRun; k += 8)
                    BlendWhole(dst + x + k, from + 4 * k);
                break;
            case Run::Mixed:
                for (int k = 0; k < kRun; k += 8)
                    BlendMasked(reinterpret_cast<std::uintptr_t>(dst + x + k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * k)), scratch);
                break;
            }
        }
        // The row's last pixels, eight at a time; the last group's source is read with a mask of
        // the pixels that are there. Those not there read as alpha 0, so the destination past
        // the row is left out too.
        for (; x < srcWidth; x += 8) {
            const auto* from = reinterpret_cast<const int*>(src + 4 * x);
            const __m256i there = _mm256_cmpgt_epi32(_mm256_set1_epi32(srcWidth - x), index);
            BlendMasked(reinterpret_cast<std::uintptr_t>(dst + x), _mm256_maskload_epi32(from, there), scratch);
        }
        src += 4 * static_cast<std::size_t>(srcWidth);
        dst += dstWidth;
    }
}

}  // namespace
#endif

void BlendPixelsAvx2(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth, std::int32_t srcHeight,
                     Pixel32* dst, const std::uint8_t* src)
{
    if (dstWidth < srcWidth || dstHeight < srcHeight || srcWidth < 1 || srcHeight < 1)
        return;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        BlendRowsAvx2(dstWidth, srcWidth, srcHeight, dst, src);
#else
    static_cast<void>(dst);
    static_cast<void>(src);
#endif
}
