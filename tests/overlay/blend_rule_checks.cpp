#include "blend_rule_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blend_rule.h"

namespace {

std::uint32_t Pixel(unsigned blue, unsigned green, unsigned red, unsigned byte3)
{
    return blue | (green << 8) | (red << 16) | (byte3 << 24);
}

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& pixels)
{
    return reinterpret_cast<const std::uint8_t*>(pixels.data());
}

struct Shape {
    int dstWidth, dstHeight, srcWidth, srcHeight;
};

// Alphas that change from pixel to pixel, 0 and 255 among them, so that a group of pixels worked
// on together holds every kind; and runs of 64 of one kind, which a row may treat whole.
unsigned SourceAlpha(int x, int y)
{
    const int run = x / 64;
    if (run % 4 == 1)
        return 0;
    if (run % 4 == 2)
        return 1 + static_cast<unsigned>(x * 7 + y) % 255;
    const unsigned pick = static_cast<unsigned>(x * 37 + y * 11) % 7;
    return pick == 0 ? 0u : pick == 1 ? 255u : (static_cast<unsigned>(x * 29 + y * 3) % 254) + 1;
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes = {{9, 7, 5, 4}, {64, 2, 1, 2}, {8, 8, 8, 1}, {3, 40, 2, 39}};
    for (int width = 1; width <= 33; ++width) {
        shapes.push_back({width, 3, width, 3});
        shapes.push_back({width + 5, 4, width, 3});
    }
    for (int width : {63, 64, 65, 127, 128, 129, 200, 256, 300})
        shapes.push_back({width + 3, 5, width, 4});
    return shapes;
}

}  // namespace

// 256 blocks of 256 x 256 pixels. In each, every channel sees all 65536 (s, d) pairs, each
// channel in an arrangement of its own, so that one which took another's lane would show; across
// the blocks each pixel takes every alpha once. Within a block alpha changes from pixel to pixel
// on half the rows and stays the same for runs of 64 on the others.
void ExpectEveryTripleInEveryChannel(BlendFunction blend)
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
        blend(kSide, kSide, kSide, kSide, destination.data(), Bytes(source));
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

void ExpectOnlyTheSourcesPartOfAWiderDestinationChanges(BlendFunction blend)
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

        blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, buffer.data() + kGuard, Bytes(source));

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

// The empty cases pass no blocks at all: touching either would crash.
void ExpectRefusesASourceThatDoesNotFitOrIsEmpty(BlendFunction blend)
{
    const Shape refused[] = {{4, 4, 5, 4},   {4, 4, 4, 5}, {4, 4, 5, 5},        {-1, 4, 0, 4},
                             {4, -3, 4, -2}, {0, 0, 1, 1}, {INT32_MIN, 1, 1, 1}};
    const std::vector<std::uint32_t> source(64, Pixel(200, 100, 50, 255));
    for (const Shape& shape : refused) {
        std::vector<std::uint32_t> destination(64, 0x12345678);
        blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, destination.data(), Bytes(source));
        EXPECT_EQ(destination, std::vector<std::uint32_t>(64, 0x12345678))
            << "dst " << shape.dstWidth << "x" << shape.dstHeight << ", src " << shape.srcWidth << "x"
            << shape.srcHeight;
    }
    const Shape empty[] = {{4, 4, 0, 4}, {4, 4, 4, 0}, {4, 4, -1, -1}, {0, 0, 0, 0}};
    for (const Shape& shape : empty)
        blend(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, nullptr, nullptr);
}

// Without EMMS the next x87 load finds a full stack and gives a NaN. long double keeps the
// arithmetic on x87 (double would use SSE and notice nothing). Alpha 0 too: a pass that skips
// its pixel has still set the MMX registers up.
void ExpectX87ArithmeticWorksAfter(BlendFunction blend)
{
    for (unsigned alpha : {0u, 128u}) {
        const std::vector<std::uint32_t> source(16, Pixel(10, 20, 30, alpha));
        std::vector<std::uint32_t> destination(16, Pixel(200, 150, 100, 0));
        blend(4, 4, 4, 4, destination.data(), Bytes(source));
        volatile long double three = 3.0L;
        volatile long double half = 0.5L;
        const long double sum = three * three + half;
        EXPECT_EQ(sum, 9.5L) << "alpha " << alpha;
    }
}
