// The command on a 16-bit display (5, 6 and 5 bits of red, green and blue): the screen is read
// through the visual's masks, blended as 8-bit channels and written back, so each channel lands
// within one step of its 5- or 6-bit scale of the rule's result.

#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "tga_picture.h"
#include "x11/connection/x11_error_trap.h"

namespace command_test {
namespace {

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({640, 480, 16, false});

// One step of a 5-bit channel spread over 0-255 is 255/31, a little over 8; of a 6-bit one a
// little over 4. A value is shown by the step at or below it, read back spread out again.
constexpr Tolerance kOneStep{8, 4, 8};

using CommandOnSixteenBits = ScreenTest;

TEST_F(CommandOnSixteenBits, BlendsWithinTheChannelsSteps)
{
    // An odd width: each row of 2-byte pixels is padded to a multiple of 4 bytes on the X side.
    const TgaPicture picture = VariedPicture(61, 47);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region block{kBlockX, kBlockY, picture.width, picture.height};
    const Region region = AroundBlock(probe, picture.width, picture.height, 8);
    const testing_x11::Block before = Read(probe, region);
    const unsigned long strayErrors = x11::StrayErrorCount();

    RunCommand();

    EXPECT_EQ(x11::StrayErrorCount(), strayErrors);
    const testing_x11::Block after = Read(probe, region);
    EXPECT_TRUE(SameBlock(BlendedOver(picture, before, region), after, region, kOneStep));
    // Around the block nothing is drawn, so nothing moves by even one step there.
    const Region rows[] = {
        {region.x, region.y, region.width, block.y - region.y},
        {region.x, block.y + block.height, region.width, region.y + region.height - block.y - block.height},
        {region.x, block.y, block.x - region.x, block.height},
        {block.x + block.width, block.y, region.x + region.width - block.x - block.width, block.height}};
    for (const Region& strip : rows) {
        testing_x11::Block was{strip.width, strip.height, {}};
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x)
                was.pixels.push_back(before.At(strip.x - region.x + x, strip.y - region.y + y));
        EXPECT_TRUE(SameBlock(was, Read(probe, strip), strip));
    }
}

}  // namespace
}  // namespace command_test
