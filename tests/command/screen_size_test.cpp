// A screen that changes size while the program runs (RandR, here through xrandr): the command
// clips to the screen as it is at the press, not as it was when the program started. Grown, a
// block that fits the new screen is drawn whole; shrunk, a block that still fits partly is blended
// in its visible part rather than refused.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform_pump.h"
#include "screen_fixture.h"
#include "tga_picture.h"
#include "win/window.h"
#include "x11/connection/x11_error_trap.h"

extern char** environ;

namespace command_test {
namespace {

// Xvfb's screen cannot grow past the size it started with.
[[maybe_unused]] testing::Environment* const g_display = UseDisplay({1024, 768, 24, false});

struct Size {
    int width, height;
};

// Resizes the screen with xrandr. A smaller screen than the output's one mode needs the output
// switched off (Xvfb names its one output "screen"); the screen itself goes on being drawn.
bool ResizeScreen(Size size)
{
    const std::string fb = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::vector<std::string> args = {"xrandr", "--fb", fb, "--output", "screen", "--off"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xrandr", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Resizes the screen and waits until the platform has heard of it.
testing::AssertionResult ScreenBecomes(testing_x11::Probe& probe, Size size)
{
    if (!ResizeScreen(size))
        return testing::AssertionFailure()
               << "xrandr could not resize the screen to " << size.width << " x " << size.height;
    if (probe.ScreenWidth() != size.width || probe.ScreenHeight() != size.height)
        return testing::AssertionFailure()
               << "the server's screen is " << probe.ScreenWidth() << " x " << probe.ScreenHeight();
    const bool heard = testing_x11::PumpUntil(
        [size] { return GetSystemMetrics(SM_CXSCREEN) == size.width && GetSystemMetrics(SM_CYSCREEN) == size.height; });
    if (!heard)
        return testing::AssertionFailure() << "the platform still says the screen is " << GetSystemMetrics(SM_CXSCREEN)
                                           << " x " << GetSystemMetrics(SM_CYSCREEN);
    return testing::AssertionSuccess();
}

struct SizeChange {
    const char* name;
    Size from, to;
};

void PrintTo(const SizeChange& change, std::ostream* out)
{
    *out << change.name << " (" << change.from.width << " x " << change.from.height << " to " << change.to.width
         << " x " << change.to.height << ")";
}

// The picture is 700 x 500 at (100, 100): it fits 1024 x 768, not 640 x 480.
constexpr int kPictureWidth = 700, kPictureHeight = 500;
constexpr SizeChange kChanges[] = {
    {"Grown", {640, 480}, {1024, 768}},
    {"Shrunk", {1024, 768}, {640, 480}},
    {"ShrunkAcrossTheBlock", {1024, 768}, {300, 250}},
};

class CommandOnAResizedScreen : public ScreenTest, public testing::WithParamInterface<SizeChange> {};

TEST_P(CommandOnAResizedScreen, BlendsWhatTheScreenShowsNow)
{
    const SizeChange& change = GetParam();
    ASSERT_TRUE(ScreenBecomes(probe, change.from));
    ASSERT_TRUE(ScreenBecomes(probe, change.to));
    probe.FillRoot(DesktopPattern);  // the grown part too
    ASSERT_TRUE(owner->Shown());

    const TgaPicture picture = VariedPicture(kPictureWidth, kPictureHeight);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, 8);
    const testing_x11::Block before = Read(probe, region);
    const unsigned long strayErrors = x11::StrayErrorCount();

    RunCommand();  // a refused read or draw would show a message box, and fail here

    EXPECT_EQ(x11::StrayErrorCount(), strayErrors) << "the server refused a request";
    EXPECT_TRUE(SameBlock(BlendedOver(picture, before, region), Read(probe, region), region));
    const std::string screenshot = OutputPath(std::string("command_resized_") + change.name + ".png");
    EXPECT_TRUE(testing_x11::SavePng(screenshot, probe.ReadScreen(0, 0, probe.ScreenWidth(), probe.ScreenHeight())));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CommandOnAResizedScreen, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<SizeChange>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace command_test
