#include "winapi/focus.h"

#include "win/window.h"
#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"

namespace {
WindowRecord* g_focus = nullptr;
WindowRecord* g_active = nullptr;
WindowRecord* g_capture = nullptr;
WindowRecord* g_focusWhenViewable = nullptr;
}  // namespace

void GiveInputFocus(WindowRecord* topLevel)
{
    if (topLevel == nullptr)
        return;
    if (!topLevel->viewable) {
        g_focusWhenViewable = topLevel;
        return;
    }
    x11::Connection& c = x11::Open();
    // The window can stop being viewable before the server sees the request: that is BadMatch.
    x11::ErrorTrap trap(c.display);
    XSetInputFocus(c.display, topLevel->xwindow, RevertToParent, CurrentTime);
}

void RequestInputFocusWhenViewable(WindowRecord* topLevel)
{
    g_focusWhenViewable = topLevel;
    g_active = topLevel;
}

void OnTopLevelViewable(WindowRecord* topLevel)
{
    if (g_focusWhenViewable == topLevel) {
        g_focusWhenViewable = nullptr;
        GiveInputFocus(topLevel);
    }
}

void ForgetFocusAndCapture(WindowRecord* window)
{
    if (g_focus == window)
        g_focus = nullptr;
    if (g_active == window)
        g_active = nullptr;
    if (g_capture == window)
        g_capture = nullptr;
    if (g_focusWhenViewable == window)
        g_focusWhenViewable = nullptr;
}

HWND SetFocus(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (handle != nullptr && window == nullptr)
        return nullptr;
    WindowRecord* old = g_focus;
    if (window == old)
        return old;
    if (old != nullptr)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    g_focus = window;
    if (window != nullptr) {
        WindowRecord* topLevel = TopLevelOf(window);
        if (g_active != topLevel) {
            g_active = topLevel;
            GiveInputFocus(topLevel);
        }
        if (LiveWindow(window) != nullptr)
            SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return LiveWindow(old);
}

HWND GetFocus()
{
    return g_focus;
}

HWND GetActiveWindow()
{
    return g_active;
}

HWND SetCapture(HWND handle)
{
    WindowRecord* old = g_capture;
    g_capture = LiveWindow(handle);
    return old;
}

BOOL ReleaseCapture()
{
    WindowRecord* old = g_capture;
    g_capture = nullptr;
    if (old != nullptr)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return g_capture;
}
