/*
 * Collects what needs painting as one rectangle per window and finds the next window that has any.
 * InvalidateRect only records the area, and UpdateWindow sends WM_PAINT at once instead of leaving
 * it to the pump.
 */
#include "winapi/windows/window_updates.h"

#include <algorithm>

#include "win/window.h"

namespace {

WindowRecord* FindWindowToPaint(WindowRecord* window)
{
    // A window in the middle of painting is passed over, but its children are still searched.
    if (HasUpdate(window) && !window->painting)
        return window;
    for (WindowRecord* child : window->children)
        if (WindowRecord* found = FindWindowToPaint(child))
            return found;
    return nullptr;
}

}  // namespace

bool HasUpdate(const WindowRecord* window)
{
    return window->update.right > window->update.left && window->update.bottom > window->update.top;
}

WindowRecord* WindowToPaint()
{
    for (WindowRecord* topLevel : TopLevelWindows())
        if (WindowRecord* found = FindWindowToPaint(topLevel))
            return found;
    return nullptr;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    RECT r = rect != nullptr ? *rect : RECT{0, 0, window->width, window->height};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, window->width);
    r.bottom = std::min<LONG>(r.bottom, window->height);
    // An area wholly outside the client area counts as success and leaves the erase flag alone.
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    RECT& u = window->update;
    if (!HasUpdate(window)) {
        u = r;
    } else {
        // The result is the box around both: (0,0,10,10) and (50,50,60,60) give (0,0,60,60).
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    // Once asked for, erasing stays due even if a later call passes FALSE.
    if (erase)
        window->eraseBeforePaint = true;
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    if (HasUpdate(window))
        SendMessageA(window->handle, WM_PAINT, 0, 0);
    return TRUE;
}
