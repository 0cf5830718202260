// Each way the command can fail says so in a box of its own text and draws nothing. A box's text
// is only pixels on the screen, so a run's box is compared with the box MessageBoxA shows for the
// expected text over the same owner.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "box_driver.h"
#include "box_fixture.h"
#include "failing_memory.h"
#include "overlay_test_command.h"
#include "tga_picture.h"
#include "win/message_box.h"
#include "screen/screen_kind.h"

namespace command_test {
namespace {

constexpr char kRefusedText[] = "Compressed format not supported";

struct FailureCase {
    const char* name;
    const char* text;
    std::function<bool()> prepare;   // writes test.tga and sets up the failure
    std::function<bool()> happened;  // whether the failure the case is about came to pass
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

// A picture the command would draw if nothing failed.
constexpr int kWidth = 256, kHeight = 128;

const FailureCase kFailures[] = {
    {"RefusedType", kRefusedText, [] { return WriteTestTga(VariedPicture(kWidth, kHeight), 10); }, [] { return true; }},
    // 65535 x 65535 x 4 bytes is far more than any screen.
    {"TooLarge", kTooLargeMessage, [] { return WriteTestTgaHeader(2, 65535, 65535); }, [] { return true; }},
    {"NoBitmap", kNoBitmapMessage,
     [] {
         if (!WriteTestTga(VariedPicture(kWidth, kHeight)))
             return false;
         FailBlocksOfExactly(std::size_t{kWidth} * kHeight * 4);
         return true;
     },
     [] { return BlockFailureHappened(); }},
    // XWayland's root cannot be read, and the desktop portal is asked instead; without a session
    // bus to reach it on, the box says so, and why, on a second line. This server is not XWayland:
    // the kind is forced, so what is checked is that the command takes the desktop's refusal as it
    // comes and draws nothing over the black a read of the root would give there. No bus: the
    // address names none, and the runtime folder where one would be by default does not exist.
    {"ScreenNotReadable",
     "Cannot read the screen at (100, 100)\nThis desktop has no session bus to ask for a picture of the screen.",
     [] {
         if (!WriteTestTga(VariedPicture(kWidth, kHeight)))
             return false;
         unsetenv("DBUS_SESSION_BUS_ADDRESS");
         setenv("XDG_RUNTIME_DIR", "/nonexistent/quarrin-test-runtime", 1);
         screen::ForceScreenKind(screen::ScreenKind::XWayland);
         return true;
     },
     [] { return screen::CurrentScreenKind() == screen::ScreenKind::XWayland; }},
};

class FailureMessage : public BoxTest, public testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override
    {
        screen::ClearForcedScreenKind();
        BoxTest::TearDown();
    }

    // Runs show (which shows a box) and returns the box's settled pixels, then dismisses it.
    testing_x11::Block BoxContents(const std::function<void()>& show)
    {
        const std::vector<Window> before = probe.RootChildren();
        testing_x11::Block contents;
        {
            BoxDriver driver([&](testing_x11::Probe& p) {
                const Window box = WaitForNewTopLevel(p, before, kBoxCaption);
                if (box == 0 || !WaitForFocus(p, box))
                    return;
                contents = SettledContents(p, box);
                Dismiss(p, box, Dismissal::Return);
                WaitUntilGone(p, box);
            });
            show();
        }
        return contents;
    }

    testing_x11::Block BoxOfText(const char* text)
    {
        return BoxContents([&] { MessageBoxA(owner->Handle(), text, nullptr, MB_ICONERROR); });
    }
};

TEST_P(FailureMessage, SaysWhatFailedAndDrawsNothing)
{
    const FailureCase& failure = GetParam();
    const testing_x11::Block expected = BoxOfText(failure.text);
    ASSERT_GT(expected.width, 0) << "no reference box";
    // Boxes of different texts look different, so a match below says which text it was.
    const testing_x11::Block other = BoxOfText(failure.text == kRefusedText ? kTooLargeMessage : kRefusedText);
    ASSERT_NE(expected.pixels, other.pixels);

    const Region region = AroundBlock(probe, kWidth, kHeight, 8);
    const testing_x11::Block screenBefore = Read(probe, region);
    ASSERT_TRUE(failure.prepare());
    const testing_x11::Block shown = BoxContents([&] { RunOverlayTestCommand(owner->Wnd(), header); });
    EXPECT_TRUE(failure.happened());

    ASSERT_GT(shown.width, 0) << "the command showed no box";
    testing_x11::SavePng(OutputPath(std::string("box_") + failure.name + ".png"), shown);  // to look at
    EXPECT_TRUE(SameBlock(expected, shown, Region{0, 0, shown.width, shown.height}))
        << "the box does not say \"" << failure.text << "\"";
    EXPECT_TRUE(SameBlock(screenBefore, Read(probe, region), region)) << "something was drawn";
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureMessage, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace command_test
