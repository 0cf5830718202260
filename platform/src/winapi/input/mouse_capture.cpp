/*
 * Keeps one capture handle for the whole program and checks it against the live windows at each
 * read.
 */
#include "winapi/input/mouse_capture.h"

#include "win/window.h"
#include "winapi/windows/window_record.h"

namespace {
HWND g_capture = nullptr;  // a handle: a window destroyed meanwhile is not found
}  // namespace

void ForgetCapture(HWND window)
{
    if (g_capture == window)
        g_capture = nullptr;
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
    // Cleared before the message goes out, so a handler that calls GetCapture already sees no
    // capture.
    g_capture = nullptr;
    if (old != nullptr)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return LiveWindow(g_capture) != nullptr ? g_capture : nullptr;
}
