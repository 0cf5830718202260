// The queue while the program waits for something outside it: what the X server sent is handled,
// and a handler run on the way may change the queue under the wait's feet.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

#include "one_xvfb_server.h"
#include "win/gdi.h"
#include "win/window.h"
#include "winapi/messages/message_pump.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"

namespace {

testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new testing_x11::OneXvfbServer);

constexpr UINT kPosted = WM_USER + 1;

HWND g_destroyOnSize = nullptr;  // what the sized window's WM_SIZE destroys

LRESULT DestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && g_destroyOnSize != nullptr) {
        const HWND target = g_destroyOnSize;
        g_destroyOnSize = nullptr;
        DestroyWindow(target);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* name)
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DestroyingProc;
        windowClass.lpszClassName = "QuarrinBusyQueueWindow";
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        return RegisterClassA(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExA(0, "QuarrinBusyQueueWindow", name, WS_POPUP, 10, 10, 100, 60, nullptr, nullptr, nullptr,
                           nullptr);
}

struct Posted {
    HWND window;
    WPARAM tag;
    bool operator==(const Posted&) const = default;
};

// The posted messages left in the queue, in order, taken out of it.
std::vector<Posted> TakePosted()
{
    std::vector<Posted> taken;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == kPosted)
            taken.push_back(Posted{message.hwnd, message.wParam});
    return taken;
}

// The sized window's WM_SIZE, sent while an X event is translated, destroys a window that has
// messages queued, which leaves the queue shorter than before the event. Once that made the wait
// drop from a place past the queue's end. Whether the destroyed window's messages come first or
// last, the others' stay, in order, and the destroyed window's are gone.
TEST(BusyQueue, AHandlerThatDestroysAWindowWithQueuedMessagesLeavesTheOthersInOrder)
{
    for (const bool destroyedFirst : {true, false}) {
        SCOPED_TRACE(destroyedFirst ? "the destroyed window's messages first" : "the destroyed window's messages last");
        const HWND sized = MakeWindow("sized");
        const HWND doomed = MakeWindow("doomed");
        const HWND kept = MakeWindow("kept");
        ASSERT_NE(sized, nullptr);
        ASSERT_NE(doomed, nullptr);
        ASSERT_NE(kept, nullptr);
        TakePosted();

        if (destroyedFirst)
            for (WPARAM tag : {1, 2, 3})
                PostMessageA(doomed, kPosted, tag, 0);
        PostMessageA(kept, kPosted, 10, 0);
        PostMessageA(kept, kPosted, 11, 0);
        if (!destroyedFirst)
            for (WPARAM tag : {1, 2, 3})
                PostMessageA(doomed, kPosted, tag, 0);
        g_destroyOnSize = doomed;

        // Resized behind the platform's back: the ConfigureNotify's new size means WM_SIZE.
        x11::Connection& c = x11::Open();
        XResizeWindow(c.display, LiveWindow(sized)->xwindow, 150, 70);
        XSync(c.display, False);
        ServeWhileBusy();

        EXPECT_EQ(g_destroyOnSize, nullptr) << "WM_SIZE never came: the test proves nothing";
        EXPECT_FALSE(IsWindow(doomed));
        EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kept, 10}, {kept, 11}}));
        EXPECT_TRUE(DestroyWindow(sized));
        EXPECT_TRUE(DestroyWindow(kept));
    }
}

}  // namespace
