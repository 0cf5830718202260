// The command on a real screen: what it draws at (100, 100) is the blend rule applied to what the
// screen showed there, over the root and over a window alike, and nothing around it changes.

#include <gtest/gtest.h>

#include <cstdio>

#include "screen_fixture.h"
#include "tga_picture.h"

namespace command_test {
namespace {

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({640, 480, 24, false});

constexpr int kMargin = 8;

using CommandOnScreen = ScreenTest;

TEST_F(CommandOnScreen, BlendsThePictureOverWhatTheScreenShowed)
{
    // Odd sizes: a row's last pixel has no partner, and no row length is a round number.
    const TgaPicture picture = VariedPicture(63, 47);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, kMargin);
    const testing_x11::Block before = Read(probe, region);
    // The block lies partly over the root and partly over the window.
    ASSERT_NE(before.At(kBlockX - region.x, kBlockY - region.y), owner->PaintedPixel());
    ASSERT_EQ(before.At(kOwnerX + 5 - region.x, kOwnerY + 5 - region.y), owner->PaintedPixel());

    RunCommand();

    const testing_x11::Block after = Read(probe, region);
    EXPECT_TRUE(SameBlock(BlendedOver(picture, before, region), after, region));
    EXPECT_EQ(header.imageType, 2);
    EXPECT_EQ(header.width, 63);
    EXPECT_EQ(header.height, 47);

    const std::string screenshot = OutputPath("command_screen.png");
    ASSERT_TRUE(testing_x11::SavePng(screenshot, probe.ReadScreen(0, 0, probe.ScreenWidth(), probe.ScreenHeight())));
    std::printf("the screen after the command: %s\n", screenshot.c_str());
}

TEST_F(CommandOnScreen, TransparentPictureLeavesTheScreenUnchanged)
{
    const TgaPicture picture = MakePicture(64, 48, [](int x, int row) {
        return static_cast<std::uint32_t>(x * 40 + row * 3 + 1) & 0x00FFFFFFu;  // colours, all with alpha 0
    });
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, kMargin);
    const testing_x11::Block before = Read(probe, region);

    RunCommand();

    EXPECT_TRUE(SameBlock(before, Read(probe, region), region));
}

// Alpha 255 weighs the screen by 0 and the picture by 255/256: every channel shows one below the
// picture's, and 0 stays 0, whatever was under it.
TEST_F(CommandOnScreen, OpaquePictureShowsEachChannelOneBelow)
{
    static constexpr std::uint32_t kLevels[] = {0, 1, 2, 100, 127, 128, 200, 254, 255};
    constexpr std::size_t kCount = sizeof kLevels / sizeof kLevels[0];
    const TgaPicture picture = MakePicture(64, 48, [](int x, int row) {
        const std::uint32_t blue = kLevels[static_cast<std::size_t>(x) % kCount];
        const std::uint32_t green = kLevels[static_cast<std::size_t>(row) % kCount];
        const std::uint32_t red = kLevels[static_cast<std::size_t>(x + 2 * row) % kCount];
        return blue | (green << 8) | (red << 16) | 0xFF000000u;
    });
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, kMargin);
    const testing_x11::Block before = Read(probe, region);

    RunCommand();

    testing_x11::Block expected = before;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t shown = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t channel = (picture.ShownAt(x, y) >> shift) & 0xFF;
                shown |= (channel == 0 ? 0 : channel - 1) << shift;
            }
            expected
                .pixels[static_cast<std::size_t>((kBlockY - region.y + y) * region.width + kBlockX - region.x + x)] =
                shown;
        }
    EXPECT_TRUE(SameBlock(expected, Read(probe, region), region));
}

// Nothing repaints the block between two runs, so the second copies the first's result and blends
// the picture over it again.
TEST_F(CommandOnScreen, SecondRunBlendsOverTheFirstResult)
{
    const TgaPicture picture = VariedPicture(64, 48);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, kMargin);
    const testing_x11::Block before = Read(probe, region);
    const testing_x11::Block once = BlendedOver(picture, before, region);
    const testing_x11::Block twice = BlendedOver(picture, once, region);
    ASSERT_NE(once.pixels, twice.pixels) << "the picture cannot show a second run";

    RunCommand();
    EXPECT_TRUE(SameBlock(once, Read(probe, region), region));
    RunCommand();
    EXPECT_TRUE(SameBlock(twice, Read(probe, region), region));
}

TEST_F(CommandOnScreen, WithoutTheFileNothingIsDrawnAndNoWindowOpens)
{
    const Region region = AroundBlock(probe, 300, 200, kMargin);
    const testing_x11::Block before = Read(probe, region);
    const std::vector<Window> windows = probe.RootChildren();

    RunCommand();

    EXPECT_TRUE(SameBlock(before, Read(probe, region), region));
    EXPECT_EQ(probe.RootChildren(), windows);
}

}  // namespace
}  // namespace command_test
