#include "blend_pixels_mmx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "blend_rule_checks.h"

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

// The checks every blend of this rule is held to; the bench's rows that claim it meet the same.
TEST(BlendPixelsMmx, MatchesTheRuleForEveryTripleInEveryChannel)
{
    ExpectEveryTripleInEveryChannel(BlendPixelsMmx);
}

TEST(BlendPixelsMmx, TouchesOnlyTheBlendedPartOfALargerDestination)
{
    ExpectOnlyTheSourcesPartOfAWiderDestinationChanges(BlendPixelsMmx);
}

TEST(BlendPixelsMmx, RefusesASourceThatDoesNotFitOrIsEmpty)
{
    ExpectRefusesASourceThatDoesNotFitOrIsEmpty(BlendPixelsMmx);
}

TEST(BlendPixelsMmx, LeavesX87ArithmeticWorking)
{
    ExpectX87ArithmeticWorksAfter(BlendPixelsMmx);
}

}  // namespace
