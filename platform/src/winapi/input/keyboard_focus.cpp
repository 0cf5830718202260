#include "winapi/input/keyboard_focus.h"

#include <vector>

#include "win/window.h"
#include "winapi/input/keyboard_keys.h"
#include "x11/connection/x11_connection.h"
#include "x11/windows/x11_input_focus.h"
#include "x11/windows/x11_window_properties.h"

namespace {

// Handles, not records: a window destroyed meanwhile is simply not found.
HWND g_focus = nullptr;                 // the window that takes key messages
HWND g_active = nullptr;                // its top-level window, or the one about to get the keyboard
HWND g_activateWhenViewable = nullptr;  // a top-level window waiting for the server to show it
HWND g_viewableToActivate = nullptr;    // one of them that the server shows now
Window g_xFocus = 0;                    // the program's top-level X window that has the X focus

// Asks X for the keyboard for a top-level window that the server shows.
void RequestKeyboard(WindowRecord* topLevel)
{
    const bool manager = x11::WindowManagerRunning();
    if (!topLevel->viewable) {
        // A window the manager has yet to show is the manager's to focus when it shows it.
        if (!manager)
            g_activateWhenViewable = topLevel->handle;
        return;
    }
    if (manager) {
        if (g_xFocus == topLevel->xwindow)
            return;  // the manager gave it the keyboard already
        // The manager decides, as it would for a click; the time says how recent the user's wish is.
        const Time userTime = LastUserTime() != 0 ? LastUserTime() : x11::ServerTime(topLevel->xwindow);
        x11::RequestActivation(topLevel->xwindow, userTime, g_xFocus);
    } else {
        // Nobody else gives the focus. A fresh time stamp is never older than the last focus
        // change, which the server would otherwise hold against the request.
        x11::SetInputFocus(topLevel->xwindow, x11::ServerTime(topLevel->xwindow));
    }
}

// The newest enabled, shown top-level window that the window owns: the modal box that disabled it.
WindowRecord* EnabledOwnedWindow(const WindowRecord* owner)
{
    const std::vector<WindowRecord*>& windows = TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->owner == owner->handle && (*it)->enabled && (*it)->mapped && !(*it)->destroying)
            return *it;
    return nullptr;
}

}  // namespace

void ForgetFocus(HWND window)
{
    if (g_focus == window)
        g_focus = nullptr;
    if (g_active == window)
        g_active = nullptr;
    if (g_activateWhenViewable == window)
        g_activateWhenViewable = nullptr;
    if (g_viewableToActivate == window)
        g_viewableToActivate = nullptr;
}

void BeforeTopLevelMapped(WindowRecord* topLevel)
{
    g_active = topLevel->handle;
    if (x11::WindowManagerRunning()) {
        // The manager focuses a new window as it sees fit, told how recent the user's input that
        // led to it is: a request of the program's own at the same time could only race with it.
        if (LastUserTime() != 0)
            x11::SetUserTime(topLevel->xwindow, LastUserTime());
    } else {
        g_activateWhenViewable = topLevel->handle;
    }
}

void OnTopLevelViewable(WindowRecord* topLevel)
{
    if (g_activateWhenViewable == topLevel->handle)
        g_viewableToActivate = topLevel->handle;
}

void RequestPendingActivation()
{
    // Asked only once the events that came with MapNotify are taken: by then the window may have
    // the keyboard already, or be minimised or hidden again, and then the request would undo that.
    WindowRecord* window = LiveWindow(g_viewableToActivate);
    g_viewableToActivate = nullptr;
    if (window == nullptr || g_activateWhenViewable != window->handle)
        return;
    g_activateWhenViewable = nullptr;
    if (window->viewable)
        RequestKeyboard(window);
}

void OnTopLevelFocusChange(WindowRecord* topLevel, bool focusIn)
{
    if (focusIn) {
        g_xFocus = topLevel->xwindow;
    } else if (g_xFocus == topLevel->xwindow) {
        g_xFocus = 0;
    }
    // A window that a modal box has disabled cannot take keys: the keyboard goes on to the box,
    // as it would were the box the window the user had picked.
    if (focusIn && !topLevel->enabled) {
        if (WindowRecord* box = EnabledOwnedWindow(topLevel))
            RequestKeyboard(box);
        return;
    }
    SendMessageA(topLevel->handle, WM_ACTIVATE, focusIn ? WA_ACTIVE : WA_INACTIVE, 0);
}

void HandBackFocus(HWND owner)
{
    WindowRecord* window = LiveWindow(owner);
    if (window == nullptr)
        return;
    RequestKeyboard(window);
    SendMessageA(owner, WM_ACTIVATE, WA_ACTIVE, 0);
}

HWND SetFocus(HWND handle)
{
    if (handle != nullptr && LiveWindow(handle) == nullptr)
        return nullptr;
    const HWND old = GetFocus();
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
        if (g_active != topLevel->handle) {
            g_active = topLevel->handle;
            RequestKeyboard(topLevel);
        }
        SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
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
