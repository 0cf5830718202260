// Every row of the kernel table that claims the program's rule, held to it: the rule stated
// plainly (tests/overlay/blend_rule.h) over all (s, d, a) triples in every channel, rows of
// every width from 1 to 33 inside a wider destination, and the refusals. Alpha 0 leaving the
// destination pixel bit for bit as it was is part of each expectation.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blend_rule.h"
#include "rule_rows.h"

namespace {

std::uint32_t Pixel(unsigned blue, unsigned green, unsigned red, unsigned byte3)
{
    return blue | (green << 8) | (red << 16) | (byte3 << 24);
}

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& pixels)
{
    return reinterpret_cast<const std::uint8_t*>(pixels.data());
}

class RuleRow : public testing::TestWithParam<const BlendKernel*> {
protected:
    void SetUp() override { SKIP_UNLESS_RUNNABLE(GetParam()); }
    void Blend(int dstWidth, int dstHeight, int srcWidth, int srcHeight, std::uint32_t* dst, const std::uint8_t* src)
    {
        GetParam()->blend(dstWidth, dstHeight, srcWidth, srcHeight, dst, src);
    }
};

// 256 blocks of 256 x 256 pixels. In each, every channel sees all 65536 (s, d) pairs, each
// channel in an arrangement of its own, so that one which took another's lane would show; across
// the blocks each pixel takes every alpha once. Within a block alpha changes from pixel to pixel
// on half the rows and stays the same for runs of 64 on the others, so that the groups a wide row
// works on hold alpha 0 beside other alphas, none of it, and nothing else.
TEST_P(RuleRow, MatchesTheRuleForEveryTripleInEveryChannel)
{
    constexpr int kSide = 256;
    std::vector<std::uint32_t> source(kSide * kSide), before(kSide * kSide), destination;
    long mismatches = 0;
    for (unsigned block = 0; block < 256; ++block) {
        for (unsigned i = 0; i < 65536; ++i) {
            const unsigned lo = i & 0xFF, hi = i >> 8;
            const unsigned spread = (hi & 1) != 0 ? 97 * (i >> 6) : 37 * i;
            const unsigned a = (block + spread) & 0xFF;
            source[i] = Pixel(hi, lo ^ 0x5A, lo, a);
            before[i] = Pixel(lo, hi, hi ^ 0xC3, (i * 11) & 0xFF);
        }
        destination = before;
        Blend(kSide, kSide, kSide, kSide, destination.data(), Bytes(source));
        for (unsigned i = 0; i < 65536; ++i) {
            const std::uint32_t expected = ExpectedBlendPixel(source[i], before[i]);
            if (destination[i] != expected && mismatches++ == 0)
                ADD_FAILURE() << "first differing pixel: block " << block << ", index " << i << std::hex
                              << ": source 0x" << source[i] << " over 0x" << before[i] << " gave 0x" << destination[i]
                              << ", expected 0x" << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Alphas that change from pixel to pixel, 0 and 255 among them, so that a group of pixels worked
// on together holds every kind; and runs of 64 of one kind, which a row may treat whole.
std::uint32_t SourceAlpha(int x, int y)
{
    const int run = x / 64;
    if (run % 4 == 1)
        return 0;
    if (run % 4 == 2)
        return 1 + static_cast<unsigned>(x * 7 + y) % 255;
    const unsigned pick = static_cast<unsigned>(x * 37 + y * 11) % 7;
    return pick == 0 ? 0u : pick == 1 ? 255u : (static_cast<unsigned>(x * 29 + y * 3) % 254) + 1;
}

struct Shape {
    int dstWidth, dstHeight, srcWidth, srcHeight;
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    for (int width = 1; width <= 33; ++width) {
        shapes.push_back({width, 3, width, 3});
        shapes.push_back({width + 5, 4, width, 3});
    }
    for (int width : {63, 64, 65, 127, 128, 129, 200, 256, 300})
        shapes.push_back({width + 3, 5, width, 4});
    return shapes;
}

// Only the first srcWidth pixels of each of the first srcHeight rows may change, as the rule
// says; each source row follows straight on from the one before; guard pixels around the block
// stay as they were.
TEST_P(RuleRow, BlendsOnlyTheSourcesPartOfAWiderDestination)
{
    constexpr int kGuard = 16;
    constexpr std::uint32_t kGuardValue = 0xDEADBEEF;
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(testing::Message() << "dst " << shape.dstWidth << "x" << shape.dstHeight << ", src "
                                        << shape.srcWidth << "x" << shape.srcHeight);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(shape.srcWidth * shape.srcHeight));
        for (int y = 0; y < shape.srcHeight; ++y)
            for (int x = 0; x < shape.srcWidth; ++x) {
                const unsigned i = static_cast<unsigned>(y * shape.srcWidth + x);
                source[i] = Pixel((i * 37) & 0xFF, (i * 11 + 5) & 0xFF, (i * 3) & 0xFF, SourceAlpha(x, y));
            }
        const std::size_t dstPixels = static_cast<std::size_t>(shape.dstWidth * shape.dstHeight);
        std::vector<std::uint32_t> buffer(dstPixels + 2 * kGuard, kGuardValue);
        for (unsigned i = 0; i < dstPixels; ++i)
            buffer[kGuard + i] = Pixel((i * 13) & 0xFF, (i * 17) & 0xFF, (i * 19) & 0xFF, i & 0xFF);
        const std::vector<std::uint32_t> before = buffer;

        Blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, buffer.data() + kGuard, Bytes(source));

        for (int g = 0; g < kGuard; ++g) {
            EXPECT_EQ(buffer[g], kGuardValue);
            EXPECT_EQ(buffer[kGuard + dstPixels + g], kGuardValue);
        }
        for (int y = 0; y < shape.dstHeight; ++y) {
            for (int x = 0; x < shape.dstWidth; ++x) {
                const std::size_t at = kGuard + static_cast<std::size_t>(y * shape.dstWidth + x);
                const bool blended = x < shape.srcWidth && y < shape.srcHeight;
                const std::uint32_t expected =
                    blended ? ExpectedBlendPixel(source[static_cast<std::size_t>(y * shape.srcWidth + x)], before[at])
                            : before[at];
                ASSERT_EQ(buffer[at], expected) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

// A source that does not fit, or has no pixels, leaves both blocks alone. The empty cases pass no
// blocks at all: touching either would crash.
TEST_P(RuleRow, RefusesASourceThatDoesNotFitOrIsEmpty)
{
    const Shape refused[] = {{4, 4, 5, 4}, {4, 4, 4, 5}, {4, 4, 5, 5}, {-1, 4, 0, 4}, {4, -3, 4, -2}, {0, 0, 1, 1}};
    const std::vector<std::uint32_t> source(64, Pixel(200, 100, 50, 255));
    for (const Shape& shape : refused) {
        std::vector<std::uint32_t> destination(64, 0x12345678);
        Blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, destination.data(), Bytes(source));
        EXPECT_EQ(destination, std::vector<std::uint32_t>(64, 0x12345678))
            << "dst " << shape.dstWidth << "x" << shape.dstHeight << ", src " << shape.srcWidth << "x"
            << shape.srcHeight;
    }
    const Shape empty[] = {{4, 4, 0, 4}, {4, 4, 4, 0}, {4, 4, -1, -1}, {0, 0, 0, 0}};
    for (const Shape& shape : empty)
        Blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, nullptr, nullptr);
}

class MmxRuleRow : public RuleRow {};

// The MMX registers are the x87 stack: a row that left MMX without EMMS would make the next x87
// load give a NaN. long double keeps the arithmetic on x87.
TEST_P(MmxRuleRow, LeavesX87ArithmeticWorking)
{
    for (unsigned alpha : {0u, 128u}) {
        const std::vector<std::uint32_t> source(16, Pixel(10, 20, 30, alpha));
        std::vector<std::uint32_t> destination(16, Pixel(200, 150, 100, 0));
        Blend(4, 4, 4, 4, destination.data(), Bytes(source));
        volatile long double three = 3.0L;
        volatile long double half = 0.5L;
        const long double sum = three * three + half;
        EXPECT_EQ(sum, 9.5L) << "alpha " << alpha;
    }
}

INSTANTIATE_TEST_SUITE_P(BenchKernels, RuleRow, testing::ValuesIn(RuleRows()), RowTestName);
INSTANTIATE_TEST_SUITE_P(BenchKernels, MmxRuleRow, testing::ValuesIn(RuleRows("MMX")), RowTestName);

}  // namespace
