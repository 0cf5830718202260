// Creating a window: its record, its X window, its place in the window table, and what a
// top-level window tells the window manager, before its procedure hears WM_CREATE.

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

#include "win/window.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/input/keyboard_keys.h"
#include "winapi/windows/window_class.h"
#include "winapi/windows/window_record.h"
#include "winapi/windows/window_table.h"
#include "x11/drawing/x11_colors.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/windows/x11_window_properties.h"

namespace {

constexpr long kTopLevelEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                 KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                                 KeymapStateMask;
constexpr long kChildEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

unsigned long BackgroundPixel(const WindowClass* windowClass)
{
    const GdiObjectRecord* brush = LiveGdiObject(windowClass->background);
    const COLORREF color =
        brush != nullptr && brush->kind == GdiKind::Brush ? brush->color : GetSysColor(COLOR_BTNFACE);
    return x11::PixelFromColor(color);
}

// The record of a new window as the call describes it, before it has an X window. A child window
// names its parent; a top-level window its owner, the top-level window of the parent it was given.
std::unique_ptr<WindowRecord> NewRecord(const WindowClass* windowClass, DWORD exStyle, LPCSTR windowName, DWORD style,
                                        int x, int y, int width, int height, WindowRecord* parent, HMENU menuOrId)
{
    auto window = std::make_unique<WindowRecord>();
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->text = windowName != nullptr ? windowName : "";
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if ((style & WS_CHILD) != 0) {
        window->parent = parent;
        window->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        if (WindowRecord* owner = TopLevelOf(parent))
            window->owner = owner->handle;
    }
    return window;
}

// The window's X window, in its parent's or on the root, of the class's background; 0 when the
// server refused it.
Window CreateXWindow(const WindowRecord& window)
{
    x11::Connection& c = x11::Open();
    const bool child = window.IsChild();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BackgroundPixel(window.windowClass);
    attributes.event_mask = child ? kChildEvents : kTopLevelEvents;
    attributes.bit_gravity = NorthWestGravity;
    x11::ErrorTrap trap(c.display);
    const Window xwindow = XCreateWindow(
        c.display, child ? window.parent->xwindow : c.root, window.x, window.y,
        static_cast<unsigned>(std::max(window.width, 1)), static_cast<unsigned>(std::max(window.height, 1)), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWBitGravity, &attributes);
    return trap.Failed() ? 0 : xwindow;
}

// What a top-level window tells the window manager before it is shown.
void DescribeTopLevel(const WindowRecord& window, WindowRecord* parent, bool placed)
{
    x11::SetBasicProperties(window.xwindow, parent != nullptr ? TopLevelOf(parent)->xwindow : 0);
    if (placed)
        x11::SetRequestedPosition(window.xwindow, window.x, window.y);
    x11::SetWindowTitle(window.xwindow, window.text);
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
    // A window on its way out takes no new children: nothing would destroy them.
    if (child && (parentRecord == nullptr || parentRecord->destroying))
        return nullptr;

    x11::Connection& c = x11::Open();
    PrepareKeyboard();
    const bool placed = x != CW_USEDEFAULT;
    if (!placed)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);

    // The record is ours until the window table takes it.
    std::unique_ptr<WindowRecord> record =
        NewRecord(windowClass, exStyle, windowName, style, x, y, width, height, parentRecord, menuOrId);
    record->xwindow = CreateXWindow(*record);
    if (record->xwindow == 0)
        return nullptr;
    const HWND handle = AddToWindowTable(record.get());
    if (handle == nullptr) {
        XDestroyWindow(c.display, record->xwindow);
        return nullptr;
    }
    const WindowRecord& window = *record.release();
    if (!child)
        DescribeTopLevel(window, parentRecord, placed);

    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0 && LiveWindow(handle) != nullptr)
        ShowWindow(handle, SW_SHOW);
    return LiveWindow(handle) != nullptr ? handle : nullptr;
}
