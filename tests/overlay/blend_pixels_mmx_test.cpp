#include "blend_pixels_mmx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "blend_rule.h"

namespace {

const std::uint8_t* Bytes(const std::vector<std::uint32_t>& pixels)
{
    return reinterpret_cast<const std::uint8_t*>(pixels.data());
}

std::uint32_t Pixel(unsigned blue, unsigned green, unsigned red, unsigned byte3)
{
    return blue | (green << 8) | (red << 16) | (byte3 << 24);
}

struct WorkedValue {
    unsigned s, d, a, r;
};

// Hand-worked results, with "any" destination spelled out as a few values.
TEST(BlendPixelsMmx, GivesTheWorkedValues)
{
    std::vector<WorkedValue> cases = {
        {255, 0, 128, 127},
        {0, 255, 128, 126},
    };
    for (unsigned d : {0u, 1u, 77u, 128u, 255u}) {
        cases.push_back({255, d, 255, 254});
        cases.push_back({0, d, 255, 0});
        for (unsigned s = 1; s < 256; ++s)
            cases.push_back({s, d, 255, s - 1});
    }
    for (unsigned a = 1; a < 256; ++a)
        cases.push_back({255, 255, a, 254});

    for (const WorkedValue& c : cases) {
        // The triple goes into one channel at a time, the others hold values that would show a
        // lane mix-up.
        for (unsigned channel = 0; channel < 3; ++channel) {
            std::array<unsigned, 3> s = {17, 99, 201};
            std::array<unsigned, 3> d = {240, 3, 66};
            s[channel] = c.s;
            d[channel] = c.d;
            const std::vector<std::uint32_t> source = {Pixel(s[0], s[1], s[2], c.a)};
            std::vector<std::uint32_t> destination = {Pixel(d[0], d[1], d[2], 0x5A)};
            BlendPixelsMmx(1, 1, 1, 1, destination.data(), Bytes(source));
            const unsigned got = (destination[0] >> (8 * channel)) & 0xFF;
            EXPECT_EQ(got, c.r) << "s=" << c.s << " d=" << c.d << " a=" << c.a << " channel " << channel;
        }
    }
}

// Every (s, d, a) triple in every channel: one 256 x 256 block per alpha, each channel covering all
// 65536 (s, d) pairs in its own arrangement, so a channel that borrowed another's lane would show.
TEST(BlendPixelsMmx, MatchesTheRuleForEveryTripleInEveryChannel)
{
    constexpr int kSide = 256;
    std::vector<std::uint32_t> source(kSide * kSide);
    std::vector<std::uint32_t> destination(kSide * kSide);
    std::vector<std::uint32_t> before(kSide * kSide);
    long mismatches = 0;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned i = 0; i < 65536; ++i) {
            const unsigned lo = i & 0xFF, hi = i >> 8;
            source[i] = Pixel(lo, hi, lo ^ 0xA5, a);
            before[i] = Pixel(hi, lo, hi ^ 0x3C, (i * 7) & 0xFF);
        }
        destination = before;
        BlendPixelsMmx(kSide, kSide, kSide, kSide, destination.data(), Bytes(source));
        for (unsigned i = 0; i < 65536; ++i) {
            const std::uint32_t expected = ExpectedBlendPixel(source[i], before[i]);
            if (destination[i] != expected && mismatches++ == 0) {
                ADD_FAILURE() << "first differing pixel: alpha " << a << ", index " << i << std::hex << ": source 0x"
                              << source[i] << " over 0x" << before[i] << " gave 0x" << destination[i] << ", expected 0x"
                              << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

struct Shape {
    int dstWidth, dstHeight, srcWidth, srcHeight;
};

// The destination sits between guard pixels; only the first srcWidth pixels of each of the first
// srcHeight rows may change, and each source row follows straight on from the one before.
TEST(BlendPixelsMmx, TouchesOnlyTheBlendedPartOfALargerDestination)
{
    const Shape shapes[] = {{9, 7, 5, 4},  {5, 4, 5, 4}, {1, 1, 1, 1},  {33, 3, 33, 3},
                            {64, 2, 1, 2}, {8, 8, 8, 1}, {3, 40, 2, 39}};
    constexpr int kGuard = 16;
    constexpr std::uint32_t kGuardValue = 0xDEADBEEF;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "dst " << shape.dstWidth << "x" << shape.dstHeight << ", src "
                                        << shape.srcWidth << "x" << shape.srcHeight);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(shape.srcWidth * shape.srcHeight));
        for (unsigned i = 0; i < source.size(); ++i)  // distinct, never alpha 0
            source[i] = Pixel((i * 37) & 0xFF, (i * 11 + 5) & 0xFF, (i * 3) & 0xFF, 1 + (i * 29) % 255);
        const std::size_t dstPixels = static_cast<std::size_t>(shape.dstWidth * shape.dstHeight);
        std::vector<std::uint32_t> buffer(dstPixels + 2 * kGuard, kGuardValue);
        for (unsigned i = 0; i < dstPixels; ++i)
            buffer[kGuard + i] = Pixel((i * 13) & 0xFF, (i * 17) & 0xFF, (i * 19) & 0xFF, i & 0xFF);
        const std::vector<std::uint32_t> before = buffer;

        BlendPixelsMmx(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, buffer.data() + kGuard,
                       Bytes(source));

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
TEST(BlendPixelsMmx, RefusesASourceThatDoesNotFitOrIsEmpty)
{
    const Shape refused[] = {{4, 4, 5, 4},   {4, 4, 4, 5}, {4, 4, 5, 5},        {-1, 4, 0, 4},
                             {4, -3, 4, -2}, {0, 0, 1, 1}, {INT32_MIN, 1, 1, 1}};
    const std::vector<std::uint32_t> source(64, Pixel(200, 100, 50, 255));
    for (const Shape& shape : refused) {
        std::vector<std::uint32_t> destination(64, 0x12345678);
        BlendPixelsMmx(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, destination.data(),
                       Bytes(source));
        EXPECT_EQ(destination, std::vector<std::uint32_t>(64, 0x12345678))
            << "dst " << shape.dstWidth << "x" << shape.dstHeight << ", src " << shape.srcWidth << "x"
            << shape.srcHeight;
    }
    const Shape empty[] = {{4, 4, 0, 4}, {4, 4, 4, 0}, {4, 4, -1, -1}, {0, 0, 0, 0}};
    for (const Shape& shape : empty)
        BlendPixelsMmx(shape.dstWidth, shape.dstHeight, shape.srcWidth, shape.srcHeight, nullptr, nullptr);
}

// The MMX registers are the x87 stack; without EMMS the next x87 load finds a full stack and
// gives a NaN. long double keeps the arithmetic on x87 (double would use SSE and notice nothing).
TEST(BlendPixelsMmx, LeavesX87ArithmeticWorking)
{
    for (unsigned alpha : {0u, 128u}) {  // the skipping path runs MMX setup too
        const std::vector<std::uint32_t> source(16, Pixel(10, 20, 30, alpha));
        std::vector<std::uint32_t> destination(16, Pixel(200, 150, 100, 0));
        BlendPixelsMmx(4, 4, 4, 4, destination.data(), Bytes(source));
        volatile long double three = 3.0L;
        volatile long double half = 0.5L;
        const long double sum = three * three + half;
        EXPECT_EQ(sum, 9.5L) << "alpha " << alpha;
    }
}

}  // namespace
