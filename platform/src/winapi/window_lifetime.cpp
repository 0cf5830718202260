/*
 * Creates and destroys windows, each a WindowRecord paired with an X window. CreateWindowExA fills
 * in the record, asks the server for the X window and enters the pair in the window table before
 * it sends WM_CREATE, so the procedure can already use the handle. DestroyWindow passes a live
 * window to DestroyRecord, which recurses through owned windows and children and unlinks the
 * record before freeing it. Messages run program code that may destroy windows, so liveness is
 * asked again after them.
 */
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "win/window.h"
#include "winapi/focus.h"
#include "winapi/gdi_objects.h"
#include "winapi/message_queue.h"
#include "winapi/window_class.h"
#include "winapi/window_record.h"
#include "winapi/window_table.h"
#include "x11/x11_colors.h"
#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"
#include "x11/x11_window_properties.h"

namespace {

// Key, focus and property events are selected on top-level windows alone; a key event over a child
// propagates up to the top-level X window.
constexpr long kTopLevelEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                 KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
constexpr long kChildEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

unsigned long BackgroundPixel(const WindowClass* windowClass)
{
    const GdiObjectRecord* brush = LiveGdiObject(windowClass->background);
    const COLORREF color =
        brush != nullptr && brush->kind == GdiKind::Brush ? brush->color : GetSysColor(COLOR_BTNFACE);
    return x11::PixelFromColor(color);
}

void DestroyRecord(WindowRecord* window)
{
    // Marked before any message goes out: DestroyWindow refuses a marked window, so a procedure
    // that calls it again from WM_DESTROY starts no second teardown.
    window->destroying = true;
    // Owned windows go first, then the window itself, then its children, as the window API does.
    for (WindowRecord* other : std::vector<WindowRecord*>(TopLevelWindows()))
        if (other->owner == window && LiveWindow(other) != nullptr && !other->destroying)
            DestroyRecord(other);

    SendMessageA(window, WM_DESTROY, 0, 0);
    // Walks a copy, because each destroyed child erases itself from window->children.
    for (WindowRecord* child : std::vector<WindowRecord*>(window->children))
        if (LiveWindow(child) != nullptr)
            DestroyRecord(child);
    SendMessageA(window, WM_NCDESTROY, 0, 0);

    ForgetFocusAndCapture(window);
    DropQueuedMessagesFor(window);
    // Needs the record's parent and X window, so it runs before the delete; from here on
    // LiveWindow answers null for the handle.
    RemoveFromWindowTable(window);
    // Destroying the top-level X window destroys its X children with it.
    if (window->parent == nullptr || !window->parent->destroying) {
        // A child destroyed on its own reaches this point, while one going down with its parent
        // finds the parent marked and leaves the X window to it.
        x11::Connection& c = x11::Open();
        XDestroyWindow(c.display, window->xwindow);
    }
    delete window;
}

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE, LPVOID param)
{
    const WindowClass* windowClass = FindWindowClass(className);
    if (windowClass == nullptr)
        return nullptr;
    WindowRecord* parentRecord = LiveWindow(parent);
    const bool child = (style & WS_CHILD) != 0;
    if (child && parentRecord == nullptr)
        return nullptr;

    x11::Connection& c = x11::Open();
    // A default x makes y meaningless too; the flag remembers that no position is to be requested
    // from the window manager.
    const bool placed = x != CW_USEDEFAULT;
    if (!placed)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);

    auto* window = new WindowRecord;
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    // WS_VISIBLE is held back until ShowWindow sets it, so the window does not count as visible
    // while WM_CREATE runs.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->text = windowName != nullptr ? windowName : "";
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if (child) {
        window->parent = parentRecord;
        window->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        // Given a button as parent, a top-level window is owned by the window that contains the
        // button; with no live parent it has no owner.
        window->owner = TopLevelOf(parentRecord);
    }

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BackgroundPixel(windowClass);
    attributes.event_mask = child ? kChildEvents : kTopLevelEvents;
    attributes.bit_gravity = NorthWestGravity;
    {
        // Xlib hands out a window id even when the server refuses the request, so the trap is what
        // reveals a failure. The size is raised to at least 1 because X rejects a zero width or
        // height.
        x11::ErrorTrap trap(c.display);
        window->xwindow = XCreateWindow(c.display, child ? parentRecord->xwindow : c.root, x, y,
                                        static_cast<unsigned>(std::max(width, 1)),
                                        static_cast<unsigned>(std::max(height, 1)), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask | CWBitGravity, &attributes);
        if (trap.Failed() || window->xwindow == 0) {
            delete window;
            return nullptr;
        }
    }

    AddToWindowTable(window);
    if (!child) {
        x11::SetBasicProperties(window->xwindow, window->owner != nullptr ? window->owner->xwindow : 0);
        if (placed)
            x11::SetRequestedPosition(window->xwindow, x, y);
        x11::SetWindowTitle(window->xwindow, window->text);
    }

    // A result of -1 vetoes the window. It goes through DestroyWindow, so children made during
    // WM_CREATE are destroyed as well.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0 && LiveWindow(window) != nullptr)
        ShowWindow(window, SW_SHOW);
    return LiveWindow(window);
}

BOOL DestroyWindow(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || window->destroying)
        return FALSE;
    DestroyRecord(window);
    return TRUE;
}
