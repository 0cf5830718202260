// The kind of screen on a real XWayland (headless sway's): its outputs say what it is, with or
// without WAYLAND_DISPLAY in the program's environment, although its window manager owns the
// compositor selection as a compositing manager would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "wayland_desktop.h"
#include "x11/connection/x11_connection.h"
#include "screen/screen_kind.h"

namespace {

TEST(ScreenKindOnXWayland, IsToldByTheOutputsNames)
{
    std::string why;
    auto desktop = testing_wayland::WaylandDesktop::Start({}, why);
    ASSERT_NE(desktop, nullptr) << why;
    // The server's facts are gathered once, on the first question: without the variable here, the
    // outputs alone must say it.
    unsetenv("WAYLAND_DISPLAY");
    x11::Open();

    const screen::ScreenFacts facts = screen::GatherScreenFacts();
    EXPECT_FALSE(facts.waylandDisplaySet);
    EXPECT_TRUE(std::find(facts.outputNames.begin(), facts.outputNames.end(), "XWAYLAND0") != facts.outputNames.end())
        << "XWayland's first output is not named XWAYLAND0";
    EXPECT_EQ(screen::CurrentScreenKind(), screen::ScreenKind::XWayland);
    // What makes the outputs necessary: the selection alone would say "a compositing manager".
    EXPECT_TRUE(facts.compositorSelectionOwned) << "XWayland's window manager does not own _NET_WM_CM_S0 here";
}

}  // namespace
