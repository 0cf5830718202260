// The buttons under the mouse, through XTest: a press sinks a button and takes the pointer, and
// only a release inside the button clicks it. A click on Test blends test.tga over the screen at
// (100, 100).

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "blend_rule.h"
#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "resource.h"
#include "steady_input.h"
#include "test_tga_file.h"

namespace {

using DialogMouse = DialogTest;

// Where the pointer goes, as a control's middle or a place on the screen.
struct Place {
    int control = 0;   // a control id, or 0 for the point below
    int x = 0, y = 0;  // a screen point
};
constexpr Place On(int id)
{
    return Place{id, 0, 0};
}
// A point of the dialog's face, away from every control.
constexpr Place kDialogFace{0, 280, 200};
// Off the dialog altogether, on the bare screen.
constexpr Place kOffTheDialog{0, 800, 600};

ScreenPoint Where(const DialogDriver& driver, const Place& place)
{
    return place.control != 0 ? driver.CentreOf(place.control) : ScreenPoint{place.x, place.y};
}

struct MouseCase {
    const char* name;
    Place press;
    std::vector<Place> movesWhileDown;
    Place release;
    int clicked;  // the control the gesture clicks, or 0
};

// Names the case in test output.
void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << c.name;
}

class MouseGesture : public DialogTestWithParam<MouseCase> {};

TEST_P(MouseGesture, ClicksOnlyWhenReleasedOnTheButtonPressed)
{
    const MouseCase& c = GetParam();
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        ASSERT_TRUE(driver.Settle());
        const testing_x11::Block raised =
            c.press.control != 0 ? driver.ReadControl(c.press.control) : testing_x11::Block{};
        const ScreenPoint press = Where(driver, c.press);
        SteadyPress(p, press);
        if (c.press.control != 0) {
            // Sunken while the button is held down.
            EXPECT_TRUE(p.WaitFor([&] { return driver.ReadControl(c.press.control).pixels != raised.pixels; }))
                << "the pressed button looks as it did before";
        }
        for (const Place& place : c.movesWhileDown) {
            const ScreenPoint to = Where(driver, place);
            SteadyMove(p, to);
        }
        const ScreenPoint release = Where(driver, c.release);
        SteadyRelease(p, release);
        if (c.clicked != 0)
            return;  // the click ends the dialog (every clickable control here is OK or Cancel)

        ASSERT_TRUE(driver.Settle());
        EXPECT_TRUE(driver.Commands().empty()) << "the gesture clicked something";
        EXPECT_FALSE(driver.RunEnded());
        if (c.press.control == IDOK) {  // OK had the focus before and has it still
            EXPECT_TRUE(driver.ReadControl(IDOK).pixels == raised.pixels) << "OK did not come back up";
        }
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    const int expected = c.clicked != 0 ? c.clicked : IDCANCEL;
    EXPECT_EQ(CommandsIn(run.log), std::vector<int>{expected});
    EXPECT_EQ(run.result, expected);
}

INSTANTIATE_TEST_SUITE_P(DialogMouse, MouseGesture,
                         testing::Values(MouseCase{"ClickOnOkEndsWithOk", On(IDOK), {}, On(IDOK), IDOK},
                                         MouseCase{
                                             "ClickOnCancelEndsWithCancel", On(IDCANCEL), {}, On(IDCANCEL), IDCANCEL},
                                         MouseCase{"PressOnOkReleaseOnTheDialogsFace", On(IDOK), {}, kDialogFace, 0},
                                         MouseCase{"PressOnOkReleaseOffTheDialog", On(IDOK), {}, kOffTheDialog, 0},
                                         MouseCase{"PressOnOkReleaseOnCancel", On(IDOK), {}, On(IDCANCEL), 0},
                                         MouseCase{"PressOnCancelLeaveComeBackRelease",
                                                   On(IDCANCEL),
                                                   {kDialogFace, kOffTheDialog, On(IDCANCEL)},
                                                   On(IDCANCEL),
                                                   IDCANCEL},
                                         MouseCase{"PressOnTheFaceReleaseOnOk", kDialogFace, {}, On(IDOK), 0}),
                         [](const testing::TestParamInfo<MouseCase>& p) { return std::string(p.param.name); });

// A screen pixel as the probe reads it: blue in the low byte, then green and red.
std::uint32_t Pixel(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF));
}

// A background that differs from pixel to pixel, so that each blended pixel says which screen
// pixel it was blended over.
std::uint32_t Pattern(int x, int y)
{
    return Pixel((x ^ y) * 7, x * 5 + y * 53, x * 37 + y * 11);
}

TEST_F(DialogMouse, ClickOnTestBlendsTestTgaAtOneHundredOneHundredEachTime)
{
    // 6 x 4 pixels of every kind of alpha: none, full, and between.
    constexpr int kWidth = 6, kHeight = 4;
    const std::uint8_t alphas[] = {0, 255, 128, 1, 254, 77, 200, 30};
    std::vector<std::uint32_t> image;
    for (int i = 0; i < kWidth * kHeight; ++i)
        image.push_back((std::uint32_t{alphas[i % 8]} << 24) | Pixel(i * 40, 255 - i * 9, i * 71));
    ASSERT_TRUE(WriteTestTga(2, kWidth, kHeight, image));

    testing_x11::Probe probe;
    probe.FillRoot(Pattern);
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        // Out of the way, so that (100, 100) shows the background rather than the dialog.
        ASSERT_TRUE(driver.OnDialogThread([&] {
            RECT r;
            GetClientRect(driver.Windows().dialog, &r);
            MoveWindow(driver.Windows().dialog, 300, 250, r.right, r.bottom, TRUE);
        }));
        ASSERT_TRUE(p.WaitFor([&] { return p.GeometryOf(driver.DialogWindow()).x == 300; }));

        // The file's first row is the picture's bottom row, at screen row 100 + height - 1.
        std::vector<std::uint32_t> expected(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected[static_cast<std::size_t>(y * kWidth + x)] = Pattern(100 + x, 100 + y);
        ASSERT_TRUE(p.WaitFor([&] { return p.ReadScreen(100, 100, kWidth, kHeight).pixels == expected; }))
            << "the screen at (100, 100) does not show the background";

        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    std::uint32_t& pixel = expected[static_cast<std::size_t>(y * kWidth + x)];
                    pixel = ExpectedBlendPixel(image[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)], pixel) &
                            0x00FFFFFFu;
                }
            const ScreenPoint test = driver.CentreOf(IDC_TEST);
            SteadyClick(p, test);
            ASSERT_TRUE(driver.WaitForLog([&](const std::vector<LoggedMessage>& log) {
                return CommandsIn(log).size() == static_cast<std::size_t>(press);
            }));
            ASSERT_TRUE(driver.Settle());
            const testing_x11::Block shown = p.ReadScreen(100, 100, kWidth, kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    EXPECT_EQ(shown.At(x, y), expected[static_cast<std::size_t>(y * kWidth + x)])
                        << std::hex << "at screen (" << std::dec << 100 + x << ", " << 100 + y << std::hex
                        << "), image pixel " << image[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)];
        }
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDC_TEST, IDCANCEL}));
    EXPECT_EQ(run.result, IDCANCEL);
}

}  // namespace
