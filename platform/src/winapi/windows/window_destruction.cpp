// Destroying a window: its owned windows, then itself, then its children, each told on the way.

#include <X11/Xlib.h>

#include <vector>

#include "win/window.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/input/mouse_capture.h"
#include "winapi/messages/message_queue.h"
#include "winapi/windows/window_record.h"
#include "winapi/windows/window_table.h"
#include "x11/connection/x11_connection.h"

namespace {

// The window's record stays in the table, and so keeps its handle, until its WM_NCDESTROY is over;
// marked as destroying, it is not destroyed again by anything its handlers do meanwhile, and its
// children and owned windows that are being destroyed already are left to finish on their own.
void DestroyTree(WindowRecord* window)
{
    WindowHold hold(window);
    window->destroying = true;
    const HWND handle = window->handle;
    // Owned windows go first, then the window itself, then its children, as the window API does.
    std::vector<HWND> owned;
    for (WindowRecord* other : TopLevelWindows())
        if (other->owner == handle)
            owned.push_back(other->handle);
    for (HWND other : owned)
        if (WindowRecord* record = LiveWindow(other); record != nullptr && !record->destroying)
            DestroyTree(record);

    SendMessageA(handle, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    for (WindowRecord* child : window->children)
        children.push_back(child->handle);
    for (HWND child : children)
        if (WindowRecord* record = LiveWindow(child); record != nullptr && !record->destroying)
            DestroyTree(record);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);

    ForgetFocus(handle);
    ForgetCapture(handle);
    DropQueuedMessagesFor(handle);
    // Destroying the top-level X window destroys its X children with it.
    if (window->parent == nullptr || !window->parent->destroying) {
        x11::Connection& c = x11::Open();
        XDestroyWindow(c.display, window->xwindow);
    }
    RemoveFromWindowTable(window);
}

}  // namespace

BOOL DestroyWindow(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || window->destroying)
        return FALSE;
    DestroyTree(window);
    return TRUE;
}
