// The kernel's source compiled into this file at -O3 (tests/overlay/CMakeLists.txt), so that the
// compiler sees its asm statement inside a call with constant, equal sizes. Width and height are
// then the same value, and an operand constraint that lets the compiler give the row and column
// counts one register shows here as rows left unblended.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blend_pixels_mmx.cpp"  // NOLINT: the point is to compile the kernel inline here
#include "blend_rule.h"

namespace {

constexpr int kSide = 64;

// flatten: every call in here is inlined, the kernel's own helpers included.
[[gnu::flatten]] void BlendSquare(std::uint32_t* destination, const std::uint32_t* source)
{
    BlendPixelsMmx(kSide, kSide, kSide, kSide, destination, reinterpret_cast<const std::uint8_t*>(source));
}

std::uint32_t SourcePixel(unsigned i)
{
    // Every alpha, 0 and 255 included, with channels that differ from pixel to pixel.
    return ((i * 37) & 0xFF) | (((i * 11 + 5) & 0xFF) << 8) | (((i * 3) & 0xFF) << 16) | ((i * 7 % 256) << 24);
}

TEST(BlendPixelsMmxInlined, BlendsEveryPixelOfASquareOfConstantSize)
{
    std::vector<std::uint32_t> source(kSide * kSide);
    std::vector<std::uint32_t> destination(kSide * kSide);
    for (unsigned i = 0; i < source.size(); ++i) {
        source[i] = SourcePixel(i);
        destination[i] = 0x5A000000u | ((i * 13) & 0xFFFFFF);
    }
    const std::vector<std::uint32_t> before = destination;

    BlendSquare(destination.data(), source.data());

    int wrong = 0;
    for (unsigned i = 0; i < destination.size(); ++i) {
        const std::uint32_t expected = ExpectedBlendPixel(source[i], before[i]);
        if (destination[i] != expected && wrong++ == 0)
            ADD_FAILURE() << "first differing pixel " << i << " (row " << i / kSide << ")" << std::hex << ": source 0x"
                          << source[i] << " over 0x" << before[i] << " gave 0x" << destination[i] << ", expected 0x"
                          << expected;
    }
    EXPECT_EQ(wrong, 0) << "pixels not blended as the rule says, of " << kSide * kSide;
}

}  // namespace
