/*
 * Reports where a window is and how large, moves it, and answers a few system metrics, with 0 for
 * the rest. Sizes come from the window's record, but the screen position is asked of the X server,
 * because a child's x and y are relative to its parent. MoveWindow updates the record before it
 * sends WM_SIZE, so a handler that calls GetClientRect already reads the new size.
 */
#include <X11/Xlib.h>

#include <algorithm>

#include "win/window.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"
#include "x11/display/x11_desktop_scale.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/windows/x11_window_properties.h"

BOOL GetClientRect(HWND handle, RECT* rect)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    x11::Connection& c = x11::Open();
    int rootX = 0, rootY = 0;
    Window ignored = 0;
    {
        // A refused request returns with *rect untouched. For a window 300 wide whose corner is at
        // 100 on the root, right becomes 400.
        x11::ErrorTrap trap(c.display);
        XTranslateCoordinates(c.display, window->xwindow, c.root, 0, 0, &rootX, &rootY, &ignored);
        if (trap.Failed())
            return FALSE;
    }
    *rect = RECT{rootX, rootY, rootX + window->width, rootY + window->height};
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    WindowHold hold(window);  // WM_SIZE's handler may destroy it
    x11::Connection& c = x11::Open();
    // A size up to 32767 fits the 16-bit halves of WM_SIZE's lParam. Zero stays zero in the
    // record, but X rejects a window without width or height, so the request below asks for at
    // least 1.
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
    const bool resized = width != window->width || height != window->height;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    XMoveResizeWindow(c.display, window->xwindow, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    // A window of fixed size tells the window manager its new size, or the manager puts it back.
    if (!window->IsChild() && (window->style & DS_MODALFRAME) != 0)
        x11::SetFixedSize(window->xwindow, x, y, width, height);
    // A move that keeps the size sends no WM_SIZE.
    if (resized)
        SendMessageA(window->handle, WM_SIZE, window->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    if (repaint)
        InvalidateRect(window->handle, nullptr, TRUE);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return x11::Open().width;
    case SM_CYSCREEN: return x11::Open().height;
    // Icons grow with the desktop's text scale, as everything else on its screen does.
    case SM_CXICON:
    case SM_CYICON: return x11::ScaleToDesktop(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return x11::ScaleToDesktop(16);
    default: return 0;
    }
}
