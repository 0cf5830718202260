/*
 * Makes windows and takes them apart, keeping the record, the X window and the window table in
 * step. Creation fills a record, makes the X window, enters the record in the table and only then
 * sends WM_CREATE, because messages are addressed by handle. Destruction runs the other way: the
 * messages go out while the handle still works, and the table entry goes last. Handlers can
 * destroy windows at each message, so code after one looks the handle up again or holds the
 * record.
 */
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "win/window.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/input/keyboard_keys.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/messages/message_queue.h"
#include "winapi/input/mouse_capture.h"
#include "winapi/windows/window_class.h"
#include "winapi/windows/window_record.h"
#include "winapi/windows/window_table.h"
#include "x11/drawing/x11_colors.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/windows/x11_window_properties.h"

namespace {

// Key events are selected only here: X passes a key event that a child did not select up to its
// ancestors, so the top-level window gets it. Pointer events are selected on children too and
// arrive for the child itself.
constexpr long kTopLevelEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                 KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                                 KeymapStateMask;
constexpr long kChildEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

// A class whose background is not a live brush gets the button face colour.
unsigned long BackgroundPixel(const WindowClass* windowClass)
{
    const GdiObjectRecord* brush = LiveGdiObject(windowClass->background);
    const COLORREF color =
        brush != nullptr && brush->kind == GdiKind::Brush ? brush->color : GetSysColor(COLOR_BTNFACE);
    return x11::PixelFromColor(color);
}

// The window's record stays in the table, and so keeps its handle, until its WM_NCDESTROY is over;
// marked as destroying, it is not destroyed again by anything its handlers do meanwhile, and its
// children and owned windows that are being destroyed already are left to finish on their own.
void DestroyTree(WindowRecord* window)
{
    // Without this hold RemoveFromWindowTable could free the record while this function still uses
    // it.
    WindowHold hold(window);
    window->destroying = true;
    const HWND handle = window->handle;
    // Owned windows go first, then the window itself, then its children, as the window API does.
    std::vector<HWND> owned;
    // Handles are gathered first because each destruction edits the list being walked. They are
    // looked up again below, since one window's handlers may have destroyed another in the list.
    for (WindowRecord* other : TopLevelWindows())
        if (other->owner == handle)
            owned.push_back(other->handle);
    for (HWND other : owned)
        if (WindowRecord* record = LiveWindow(other); record != nullptr && !record->destroying)
            DestroyTree(record);

    SendMessageA(handle, WM_DESTROY, 0, 0);
    // Gathered after WM_DESTROY, so children that its handler added or destroyed are accounted
    // for.
    std::vector<HWND> children;
    for (WindowRecord* child : window->children)
        children.push_back(child->handle);
    for (HWND child : children)
        if (WindowRecord* record = LiveWindow(child); record != nullptr && !record->destroying)
            DestroyTree(record);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);

    // Done after the last message, so focus, capture or queued messages that a handler gave this
    // window are cleared as well.
    ForgetFocus(handle);
    ForgetCapture(handle);
    DropQueuedMessagesFor(handle);
    // Destroying the top-level X window destroys its X children with it.
    if (window->parent == nullptr || !window->parent->destroying) {
        // A child destroyed on its own comes here too; one whose parent is being destroyed leaves
        // it to the parent's request.
        x11::Connection& c = x11::Open();
        XDestroyWindow(c.display, window->xwindow);
    }
    RemoveFromWindowTable(window);
}

}  // namespace

// Returns null for an unknown class, a child without a usable parent, a refused X window, a full
// handle table, a WM_CREATE answer of -1, or a window that its own handlers destroyed.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE, LPVOID param)
{
    const WindowClass* windowClass = FindWindowClass(className);
    if (windowClass == nullptr)
        return nullptr;
    WindowRecord* parentRecord = LiveWindow(parent);
    const bool child = (style & WS_CHILD) != 0;
    // A window on its way out takes no new children: nothing would destroy them.
    if (child && (parentRecord == nullptr || parentRecord->destroying))
        return nullptr;

    x11::Connection& c = x11::Open();
    PrepareKeyboard();
    // Only x is tested: with CW_USEDEFAULT there, y is ignored and no position is requested from
    // the window manager. Width rules height in the same way.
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
    // WS_VISIBLE is left out until ShowWindow sets it at the end, so the window counts as hidden
    // during WM_CREATE.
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
        // An owner is always a top-level window: given a child as parent, the window that contains
        // it becomes the owner.
        if (WindowRecord* owner = TopLevelOf(parentRecord))
            window->owner = owner->handle;
    }

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BackgroundPixel(windowClass);
    attributes.event_mask = child ? kChildEvents : kTopLevelEvents;
    // Keeps the existing pixels at the top left on a resize; X's default would discard them.
    attributes.bit_gravity = NorthWestGravity;
    {
        x11::ErrorTrap trap(c.display);
        window->xwindow = XCreateWindow(c.display, child ? parentRecord->xwindow : c.root, x, y,
                                        static_cast<unsigned>(std::max(width, 1)),
                                        static_cast<unsigned>(std::max(height, 1)), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask | CWBitGravity, &attributes);
        // XCreateWindow returns an id before the server has judged the request, so a refusal shows
        // only in the trap. The record is in no table yet and holds no parent, so a plain delete
        // is enough.
        if (trap.Failed() || window->xwindow == 0) {
            delete window;
            return nullptr;
        }
    }

    const HWND handle = AddToWindowTable(window);
    if (handle == nullptr) {
        XDestroyWindow(c.display, window->xwindow);
        delete window;
        return nullptr;
    }
    if (!child) {
        x11::SetBasicProperties(window->xwindow, parentRecord != nullptr ? TopLevelOf(parentRecord)->xwindow : 0);
        if (placed)
            x11::SetRequestedPosition(window->xwindow, x, y);
        x11::SetWindowTitle(window->xwindow, window->text);
    }

    // The handler may destroy the window and free its record, so from here on only the handle is
    // used.
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0 && LiveWindow(handle) != nullptr)
        ShowWindow(handle, SW_SHOW);
    return LiveWindow(handle) != nullptr ? handle : nullptr;
}

BOOL DestroyWindow(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || window->destroying)
        return FALSE;
    DestroyTree(window);
    return TRUE;
}
