/*
 * Keeps track of which window has the keyboard focus, which top-level window is active and which
 * has the mouse capture, and passes the X input focus to the active one. SetFocus sends the focus
 * messages and calls GiveInputFocus when the active top-level window changes; if that window is
 * not viewable yet, its handle waits until OnTopLevelViewable. The getters check that a stored
 * handle is still live before they return it.
 */
#include "winapi/focus.h"

#include "win/window.h"
#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"

namespace {
// Handles, not records: a window destroyed meanwhile is simply not found.
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HWND g_focusWhenViewable = nullptr;
}  // namespace

void GiveInputFocus(WindowRecord* topLevel)
{
    if (topLevel == nullptr)
        return;
    if (!topLevel->viewable) {
        g_focusWhenViewable = topLevel->handle;
        return;
    }
    x11::Connection& c = x11::Open();
    // The window can stop being viewable before the server sees the request: that is BadMatch.
    x11::ErrorTrap trap(c.display);
    XSetInputFocus(c.display, topLevel->xwindow, RevertToParent, CurrentTime);
}

void RequestInputFocusWhenViewable(WindowRecord* topLevel)
{
    g_focusWhenViewable = topLevel->handle;
    // Active at once, so a SetFocus inside this window before it is shown finds g_active already
    // right and makes no second request.
    g_active = topLevel->handle;
}

void OnTopLevelViewable(WindowRecord* topLevel)
{
    if (g_focusWhenViewable == topLevel->handle) {
        // Cleared first, because GiveInputFocus stores the handle again if the window is not
        // marked viewable.
        g_focusWhenViewable = nullptr;
        GiveInputFocus(topLevel);
    }
}

void ForgetFocusAndCapture(HWND window)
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
    if (handle != nullptr && LiveWindow(handle) == nullptr)
        return nullptr;
    const HWND old = LiveWindow(g_focus) != nullptr ? g_focus : nullptr;
    if (handle == old)
        return old;
    if (old != nullptr)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The window losing the focus can destroy the one gaining it: then nobody has the focus.
    WindowRecord* window = LiveWindow(handle);
    if (handle != nullptr && window == nullptr) {
        g_focus = nullptr;
        return nullptr;
    }
    g_focus = handle;
    if (window != nullptr) {
        WindowRecord* topLevel = TopLevelOf(window);
        // Moving between controls of one top-level window sends only the messages; the X input
        // focus is not asked for again.
        if (g_active != topLevel->handle) {
            g_active = topLevel->handle;
            GiveInputFocus(topLevel);
        }
        SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    // Checked again, since a message handler may have destroyed the old window.
    return LiveWindow(old) != nullptr ? old : nullptr;
}

HWND GetFocus()
{
    return LiveWindow(g_focus) != nullptr ? g_focus : nullptr;
}

HWND GetActiveWindow()
{
    return LiveWindow(g_active) != nullptr ? g_active : nullptr;
}

HWND SetCapture(HWND handle)
{
    const HWND old = GetCapture();
    g_capture = LiveWindow(handle) != nullptr ? handle : nullptr;
    return old;
}

BOOL ReleaseCapture()
{
    const HWND old = GetCapture();
    // Cleared before the message, so a handler that takes the capture anew keeps it.
    g_capture = nullptr;
    if (old != nullptr)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return LiveWindow(g_capture) != nullptr ? g_capture : nullptr;
}
