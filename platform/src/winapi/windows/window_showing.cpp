/*
 * Shows, hides, minimises and enables windows. Two states are kept apart: WS_VISIBLE in the style
 * is what the program asked for, and mapped records whether the X window was asked onto the
 * screen. ShowWindow sets the first and goes through MapX and UnmapX for the second, which do
 * nothing when the state already matches. Minimising is left to the window manager when one runs,
 * and otherwise is imitated with the iconic flag.
 */
#include <X11/Xlib.h>

#include "win/window.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"
#include "x11/windows/x11_window_properties.h"

namespace {

void MapX(WindowRecord* window)
{
    x11::Connection& c = x11::Open();
    if (window->mapped)
        return;
    window->mapped = true;
    if (!window->IsChild())
        BeforeTopLevelMapped(window);
    XMapWindow(c.display, window->xwindow);
}

// A top-level window is withdrawn rather than just unmapped, which also tells the window manager
// to let go of it if it is iconified and so already unmapped.
void UnmapX(WindowRecord* window)
{
    x11::Connection& c = x11::Open();
    if (!window->mapped)
        return;
    window->mapped = false;
    if (window->IsChild())
        XUnmapWindow(c.display, window->xwindow);
    else
        XWithdrawWindow(c.display, window->xwindow, c.screen);
}

// Takes the X windows of a window's shown children off the screen, or puts them back, leaving
// them shown as far as the program is concerned.
void ShowChildrenX(WindowRecord* window, bool show)
{
    x11::Connection& c = x11::Open();
    // The mapped flags are left alone, so the restoring call finds the same children again, and
    // one hidden by SW_HIDE in between stays hidden.
    for (WindowRecord* child : window->children)
        if (child->mapped) {
            if (show)
                XMapWindow(c.display, child->xwindow);
            else
                XUnmapWindow(c.display, child->xwindow);
        }
}

}  // namespace

// Returns whether the window had WS_VISIBLE before the call, not whether it worked: the first
// showing of a hidden window returns FALSE.
BOOL ShowWindow(HWND handle, int command)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
    WindowHold hold(window);  // WM_SIZE's handler may destroy it
    x11::Connection& c = x11::Open();
    switch (command) {
    case SW_HIDE:
        window->style &= ~WS_VISIBLE;
        UnmapX(window);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        window->style |= WS_VISIBLE;
        if (!window->IsChild() && x11::WindowManagerRunning()) {
            // The window is mapped first so that there is something to iconify. The iconic flag is
            // not set on this path.
            MapX(window);
            XIconifyWindow(c.display, window->xwindow, c.screen);
        } else if (!window->iconic) {
            // With no window manager nobody can take the window away: minimising is our own
            // state, and the window shows what a minimised window paints, its controls hidden.
            MapX(window);
            window->iconic = true;
            ShowChildrenX(window, false);
            // The message says 0 by 0, but the record keeps its width and height, which SW_RESTORE
            // sends back.
            SendMessageA(window->handle, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
            InvalidateRect(window->handle, nullptr, TRUE);
        }
        break;
    case SW_RESTORE:
        window->style |= WS_VISIBLE;
        if (window->iconic && !x11::WindowManagerRunning()) {
            window->iconic = false;
            ShowChildrenX(window, true);
            SendMessageA(window->handle, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(window->width), static_cast<WORD>(window->height)));
            InvalidateRect(window->handle, nullptr, TRUE);
            if (LiveWindow(handle) == nullptr)
                break;
        }
        // A window the manager iconified still has mapped set, so MapX would return early; the map
        // request is made directly. MapX then serves the window that was not mapped.
        if (window->mapped && !window->IsChild())
            XMapWindow(c.display, window->xwindow);  // de-iconifies under a window manager
        MapX(window);
        break;
    default:
        window->style |= WS_VISIBLE;
        MapX(window);
        break;
    }
    // Xlib buffers requests; this sends them now instead of at the next read or wait.
    XFlush(c.display);
    return wasVisible;
}

// A child is visible only if each ancestor up to its top-level window has WS_VISIBLE too. An owner
// is not consulted.
BOOL IsWindowVisible(HWND handle)
{
    for (WindowRecord* window = LiveWindow(handle); window != nullptr;
         window = window->IsChild() ? window->parent : nullptr)
        if ((window->style & WS_VISIBLE) == 0)
            return FALSE;
    return LiveWindow(handle) != nullptr ? TRUE : FALSE;
}

BOOL IsIconic(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    return window != nullptr && window->iconic ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE goes out only on a real change, so
// enabling twice sends it once.
BOOL EnableWindow(HWND handle, BOOL enable)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    const bool wasDisabled = !window->enabled;
    if (window->enabled != (enable != FALSE)) {
        window->enabled = enable != FALSE;
        SendMessageA(window->handle, WM_ENABLE, window->enabled ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    return window != nullptr && window->enabled ? TRUE : FALSE;
}
