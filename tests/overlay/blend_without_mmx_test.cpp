/*
 * Checks that the MMX blend asks the processor before it writes, with a fake answer in place of
 * the real query. The fixture resets the global fake before each test, so query counts start at
 * zero; each test then sets the answer, blends a 2 x 2 block and looks at the destination or the
 * count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blend_pixels_mmx.h"
#include "blend_rule.h"
#include "fake_processor_has_mmx.h"

namespace {

class BlendOnAnotherProcessor : public testing::Test {
protected:
    void SetUp() override { g_fakeProcessor = FakeProcessor{}; }

    const std::vector<std::uint32_t> source = {0xFF102030, 0x00405060, 0x80FFFFFF, 0x01000000};
    const std::vector<std::uint32_t> before = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    std::vector<std::uint32_t> destination = before;

    void Blend()
    {
        BlendPixelsMmx(2, 2, 2, 2, destination.data(), reinterpret_cast<const std::uint8_t*>(source.data()));
    }
};

TEST_F(BlendOnAnotherProcessor, WithoutMmxNothingIsBlended)
{
    g_fakeProcessor.reportsMmx = false;
    Blend();
    EXPECT_EQ(destination, before);
    EXPECT_EQ(g_fakeProcessor.queries, 1);
}

// The same binary blends once the processor says yes, so the refusal above came from the answer.
TEST_F(BlendOnAnotherProcessor, WithMmxTheSameCallBlends)
{
    g_fakeProcessor.reportsMmx = true;
    Blend();
    for (std::size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(destination[i], ExpectedBlendPixel(source[i], before[i])) << "pixel " << i;
}

TEST_F(BlendOnAnotherProcessor, AsksOncePerCallAndNotForARefusedSource)
{
    g_fakeProcessor.reportsMmx = true;
    Blend();
    Blend();
    Blend();
    EXPECT_EQ(g_fakeProcessor.queries, 3);
    // A 2 x 2 source does not fit a 1 x 1 destination, and a source of width 0 has no pixels: both
    // are turned away before the query.
    BlendPixelsMmx(1, 1, 2, 2, destination.data(), reinterpret_cast<const std::uint8_t*>(source.data()));
    BlendPixelsMmx(2, 2, 0, 2, destination.data(), reinterpret_cast<const std::uint8_t*>(source.data()));
    EXPECT_EQ(g_fakeProcessor.queries, 3);
}

}  // namespace
