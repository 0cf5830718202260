// A top-level window tells the window manager where the program put it, so that the manager does
// not choose a place of its own; without a position it asks for nothing.

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "platform_pump.h"
#include "win/gdi.h"
#include "win/window.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

TEST(WindowPlacement, ATopLevelWindowAsksToStayWhereTheProgramPutIt)
{
    std::string why;
    auto server = testing_x11::XvfbServer::Start({}, why);
    ASSERT_NE(server, nullptr) << why;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "QuarrinPlacedWindow";
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_TRUE(RegisterClassA(&windowClass));

    struct Case {
        const char* name;
        int x, y;
        bool placed;
    };
    const Case cases[] = {{"Placed", 300, 200, true}, {"Anywhere", CW_USEDEFAULT, CW_USEDEFAULT, false}};
    testing_x11::Probe probe;
    for (const Case& c : cases) {
        HWND window = CreateWindowExA(0, "QuarrinPlacedWindow", c.name, WS_POPUP | WS_VISIBLE, c.x, c.y, 160, 90,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        Window client = 0;
        ASSERT_TRUE(testing_x11::PumpUntil([&] {
            const auto found = probe.FindTopLevels(c.name);
            client = found.empty() ? 0 : found.front();
            return client != 0 && probe.IsShown(client);
        }));
        XSizeHints hints{};
        long supplied = 0;
        const bool has = XGetWMNormalHints(probe.Connection(), client, &hints, &supplied) != 0;
        if (c.placed) {
            ASSERT_TRUE(has) << c.name;
            EXPECT_EQ(hints.flags & (USPosition | PPosition), USPosition | PPosition) << c.name;
            EXPECT_EQ(hints.x, 300);
            EXPECT_EQ(hints.y, 200);
            EXPECT_EQ(probe.GeometryOf(client).x, 300);  // no manager here: it is where it was put
            EXPECT_EQ(probe.GeometryOf(client).y, 200);
        } else {
            EXPECT_TRUE(!has || (hints.flags & (USPosition | PPosition)) == 0) << c.name;
        }
        EXPECT_TRUE(DestroyWindow(window));
    }
}

}  // namespace
