// Windows destroyed from inside their own handlers. Each case here once freed a record that code
// still used; the AddressSanitizer build turns any such use into a failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/window.h"
#include "one_xvfb_server.h"

namespace {

testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new testing_x11::OneXvfbServer);

struct Seen {
    HWND window;
    UINT message;
};

// What the windows of the test class were sent, and what they do on the way.
struct Script {
    std::vector<Seen> seen;
    HWND destroyOnDestroy = nullptr;  // a window whose WM_DESTROY destroys this one
    HWND destroyTarget = nullptr;
    HWND killFocusDestroysGainer = nullptr;  // a window whose WM_KILLFOCUS destroys the one gaining
    HWND destroyOnSize = nullptr;            // a window whose WM_SIZE destroys it
};
Script g_script;

int Count(HWND window, UINT message)
{
    return static_cast<int>(std::count_if(g_script.seen.begin(), g_script.seen.end(),
                                          [&](const Seen& s) { return s.window == window && s.message == message; }));
}

LRESULT ScriptedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY || message == WM_NCDESTROY || message == WM_SETFOCUS || message == WM_KILLFOCUS)
        g_script.seen.push_back(Seen{window, message});
    if (message == WM_DESTROY && window == g_script.destroyOnDestroy)
        DestroyWindow(g_script.destroyTarget);
    if (message == WM_KILLFOCUS && window == g_script.killFocusDestroysGainer && wParam != 0)
        DestroyWindow(reinterpret_cast<HWND>(wParam));
    if (message == WM_SIZE && window == g_script.destroyOnSize)
        DestroyWindow(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* TestClass()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ScriptedProc;
        windowClass.lpszClassName = "QuarrinScriptedWindow";
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        return RegisterClassA(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return "QuarrinScriptedWindow";
}

HWND MakeWindow(HWND parent, int id = 0)
{
    const DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    return CreateWindowExA(0, TestClass(), "scripted", style, 10, 10, 100, 60, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

TEST(WindowLifetime, AChildsDestroyHandlerDestroyingItsParentEndsEachWindowOnce)
{
    // Which window the program destroys: the child (whose WM_DESTROY then destroys the parent
    // from inside the child's own destruction) or the parent (whose destruction reaches the
    // child, which asks again for the parent that is already going).
    for (const bool destroyChildFirst : {true, false}) {
        SCOPED_TRACE(destroyChildFirst ? "the child is destroyed" : "the parent is destroyed");
        g_script = Script{};
        HWND parent = MakeWindow(nullptr);
        ASSERT_NE(parent, nullptr);
        HWND child = MakeWindow(parent, 7);
        ASSERT_NE(child, nullptr);
        HWND sibling = MakeWindow(parent, 8);
        ASSERT_NE(sibling, nullptr);
        g_script.destroyOnDestroy = child;
        g_script.destroyTarget = parent;

        EXPECT_TRUE(DestroyWindow(destroyChildFirst ? child : parent));

        for (HWND window : {parent, child, sibling}) {
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(Count(window, WM_DESTROY), 1);
            EXPECT_EQ(Count(window, WM_NCDESTROY), 1);
        }
        EXPECT_FALSE(DestroyWindow(parent));
        EXPECT_FALSE(DestroyWindow(child));
    }
}

TEST(WindowLifetime, TheWindowLosingTheFocusMayDestroyTheOneGainingIt)
{
    g_script = Script{};
    HWND top = MakeWindow(nullptr);
    ASSERT_NE(top, nullptr);
    HWND losing = MakeWindow(top, 1);
    HWND gaining = MakeWindow(top, 2);
    ASSERT_NE(losing, nullptr);
    ASSERT_NE(gaining, nullptr);
    SetFocus(losing);
    ASSERT_EQ(GetFocus(), losing);
    g_script.killFocusDestroysGainer = losing;

    SetFocus(gaining);

    EXPECT_FALSE(IsWindow(gaining));
    EXPECT_EQ(Count(losing, WM_KILLFOCUS), 1);
    EXPECT_EQ(Count(gaining, WM_SETFOCUS), 0);  // it was gone before it could hear it had the focus
    EXPECT_EQ(GetFocus(), nullptr);
    // The focus goes on working.
    SetFocus(top);
    EXPECT_EQ(GetFocus(), top);
    EXPECT_TRUE(DestroyWindow(top));
}

TEST(WindowLifetime, AWindowMayDestroyItselfWhenMovedAndResized)
{
    // A child and a top-level window both; repaint asked for, which comes after WM_SIZE.
    for (const bool child : {false, true}) {
        SCOPED_TRACE(child ? "a child window" : "a top-level window");
        g_script = Script{};
        HWND top = MakeWindow(nullptr);
        ASSERT_NE(top, nullptr);
        HWND window = child ? MakeWindow(top, 3) : top;
        ASSERT_NE(window, nullptr);
        g_script.destroyOnSize = window;

        EXPECT_TRUE(MoveWindow(window, 20, 20, 140, 90, TRUE));

        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(Count(window, WM_DESTROY), 1);
        EXPECT_EQ(Count(window, WM_NCDESTROY), 1);
        EXPECT_FALSE(MoveWindow(window, 0, 0, 10, 10, TRUE));
        if (child) {
            EXPECT_TRUE(DestroyWindow(top));
        }
    }
}

}  // namespace
