// A press of Test on a Wayland desktop: the block is read through the desktop portal (its wlroots
// back end) and the result shown over the desktop where the block was, at the X screen's
// (100, 100) whatever the output scale and however many outputs. Built once per scale
// (QUARRIN_WAYLAND_SCALE) and number of outputs (QUARRIN_WAYLAND_OUTPUTS).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "screen_expectations.h"
#include "screen_fixture.h"
#include "tga_picture.h"
#include "wayland_command_desktop.h"
#include "win/errors.h"

namespace wayland_test {
namespace {

constexpr int kScale = QUARRIN_WAYLAND_SCALE;
#ifndef QUARRIN_WAYLAND_OUTPUTS
#define QUARRIN_WAYLAND_OUTPUTS 1
#endif

testing::Environment* const g_desktop = UseDesktop([] {
    testing_wayland::DesktopOptions options;
    options.portal = testing_wayland::Portal::Native;
    options.scale = kScale;
    options.outputs = QUARRIN_WAYLAND_OUTPUTS;
    options.width = kScale == 1 ? 1024 : 1280;
    options.height = kScale == 1 ? 768 : 1024;
    return options;
}());

constexpr int kWidth = 64, kHeight = 48;
const command_test::Region kBlock{100, 100, kWidth, kHeight};

// The wlroots back end writes every picture to this one file.
bool OutPngExists()
{
    struct stat status {};
    return stat("/tmp/out.png", &status) == 0;
}

std::string ReasonGiven()
{
    char text[256];
    return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr) > 0
               ? text
               : "none";
}

TEST(WaylandPress, BlendsOverWhatTheDesktopShowedAndASecondPressBlendsOverTheFirst)
{
    // The back end writes over a file already there, which stays older than any press and so is
    // rightly kept: one left by an interrupted run is taken away first (the desktops with this
    // back end take turns, and this one has its turn).
    unlink("/tmp/out.png");
    ASSERT_TRUE(ShowPattern(0, 0, 400, 300));
    const command_test::TgaPicture picture = command_test::VariedPicture(kWidth, kHeight);
    ASSERT_TRUE(command_test::WriteTestTga(picture));

    const testing_x11::Block before = ShownAtXPixels(100, 100, kWidth, kHeight);
    ASSERT_EQ(before.width, kWidth);
    EXPECT_EQ(Press(), 0) << "the press showed a message box; the reason given: " << ReasonGiven();
    const testing_x11::Block once = command_test::BlendedOver(picture, before, kBlock);
    testing_x11::Block shown;
    EXPECT_TRUE(WaitUntilShown(once, shown)) << command_test::SameBlock(once, shown, kBlock).message();
    // The portal's file was a temporary one made for the request: it is gone.
    EXPECT_FALSE(OutPngExists());

    EXPECT_EQ(Press(), 0) << "the second press showed a message box; the reason given: " << ReasonGiven();
    const testing_x11::Block twice = command_test::BlendedOver(picture, once, kBlock);
    EXPECT_TRUE(WaitUntilShown(twice, shown)) << command_test::SameBlock(twice, shown, kBlock).message();

    // Around the block the desktop is as it was.
    const testing_x11::Block left = ShownAtXPixels(99, 100, 1, kHeight);
    for (int j = 0; j < kHeight; ++j)
        EXPECT_EQ(left.At(0, j), command_test::DesktopPattern(99, 100 + j)) << "row " << j;
    const testing_x11::Block below = ShownAtXPixels(100, 100 + kHeight, kWidth, 1);
    for (int i = 0; i < kWidth; ++i)
        EXPECT_EQ(below.At(i, 0), command_test::DesktopPattern(100 + i, 100 + kHeight)) << "column " << i;

    CommandDesktop::Desktop().SaveCapture(QUARRIN_WAYLAND_TEST_OUTPUT_DIR "/wayland-press-scale" +
                                          std::to_string(kScale) + "-outputs" +
                                          std::to_string(QUARRIN_WAYLAND_OUTPUTS) + ".png");
}

}  // namespace
}  // namespace wayland_test
