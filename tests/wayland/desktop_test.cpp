// The test desktop itself: what the Wayland tests rely on about headless sway and its XWayland.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>

#include "wayland_desktop.h"
#include "x11_probe.h"

namespace {

using testing_wayland::DesktopOptions;
using testing_wayland::WaylandDesktop;
using testing_x11::Probe;

struct Case {
    int scale;
    int outputWidth, outputHeight;
    int xWidth, xHeight;  // the X screen XWayland gives
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << "scale " << c.scale << ", " << c.outputWidth << "x" << c.outputHeight;
}

class DesktopTest : public ::testing::TestWithParam<Case> {};

// grim shows an X window where the output shows it: at (100, 100) times the output scale.
TEST_P(DesktopTest, AnXWindowShowsInTheOutputsPictureAtItsScaledPosition)
{
    const Case c = GetParam();
    DesktopOptions options;
    options.width = c.outputWidth;
    options.height = c.outputHeight;
    options.scale = c.scale;
    std::string why;
    const auto desktop = WaylandDesktop::Start(options, why);
    ASSERT_NE(desktop, nullptr) << why;
    Probe probe;
    EXPECT_EQ(probe.ScreenWidth(), c.xWidth);
    EXPECT_EQ(probe.ScreenHeight(), c.xHeight);

    const std::uint32_t colour = 0x3080c0;
    probe.ShowPatternWindow({100, 100, 20, 10}, [&](int, int) { return colour; });
    testing_x11::Block picture;
    const bool shown = probe.WaitFor([&] {
        picture = desktop->Capture();
        return picture.width == c.outputWidth && picture.At(100 * c.scale, 100 * c.scale) == colour;
    });
    ASSERT_TRUE(shown) << "grim's picture is " << picture.width << "x" << picture.height;
    EXPECT_EQ(picture.height, c.outputHeight);
    const int s = c.scale;
    EXPECT_EQ(picture.At(100 * s + 20 * s - 1, 100 * s + 10 * s - 1), colour);
    EXPECT_NE(picture.At(100 * s + 20 * s, 100 * s + 10 * s), colour);
    EXPECT_NE(picture.At(100 * s - 1, 100 * s - 1), colour);
}

INSTANTIATE_TEST_SUITE_P(Scales, DesktopTest,
                         ::testing::Values(Case{1, 1024, 768, 1024, 768}, Case{2, 1280, 1024, 640, 512}),
                         [](const auto& param) { return "scale" + std::to_string(param.param.scale); });

// The tests drive X programs on this desktop through XTest, as on Xvfb.
TEST(Desktop, XTestReachesAnXWindow)
{
    std::string why;
    const auto desktop = WaylandDesktop::Start(DesktopOptions{}, why);
    ASSERT_NE(desktop, nullptr) << why;
    Probe probe;
    Display* program = XOpenDisplay(nullptr);
    ASSERT_NE(program, nullptr);
    // The probe's window, with its clicks going to the program as if the program had made it.
    const Window window = probe.ShowPatternWindow({100, 100, 50, 50}, [](int, int) { return 0xffffffu; });
    XSelectInput(program, window, ButtonPressMask);
    XSync(program, False);
    probe.Click(120, 120);
    XEvent event{};
    const bool pressed = probe.WaitFor([&] {
        while (XPending(program) > 0) {
            XNextEvent(program, &event);
            if (event.type == ButtonPress && event.xbutton.window == window)
                return true;
        }
        return false;
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(event.xbutton.x, 20);
    XCloseDisplay(program);
}

// The portal, on its private bus, offers screenshots with each back end the tests use.
TEST(Desktop, ThePortalStarts)
{
    for (const auto portal : {testing_wayland::Portal::Native, testing_wayland::Portal::StandIn}) {
        DesktopOptions options;
        options.portal = portal;
        std::string why;
        const auto desktop = WaylandDesktop::Start(options, why);
        EXPECT_NE(desktop, nullptr) << why;
    }
}

}  // namespace
