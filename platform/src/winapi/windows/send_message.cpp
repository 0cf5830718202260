// Calling a window's procedure: at once, with the window's record held for the call.

#include "win/messages.h"
#include "win/window.h"
#include "winapi/windows/window_record.h"

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || window->procedure == nullptr)
        return 0;
    // The record lasts until the outermost procedure of the window returns, whatever it destroys.
    WindowHold hold(window);
    return window->procedure(handle, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}
