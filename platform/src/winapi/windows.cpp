/*
 * Implements the window calls of the API on top of X windows: creation, destruction, showing,
 * text, geometry and per-window values. A handle is a pointer to its record, and the functions
 * taking one check it with LiveWindow before reading it. CreateWindowExA enters a window in the
 * three shared containers and DestroyRecord takes it out of them. State is kept in the record and
 * mirrored to the server, so most queries need no round trip. Changes are written to the record
 * before the matching message is sent, so a procedure that asks back sees the new state.
 */
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "win/window.h"
#include "winapi/focus.h"
#include "winapi/message_queue.h"
#include "winapi/window_class.h"
#include "winapi/window_record.h"
#include "winapi/gdi_objects.h"
#include "x11/x11_colors.h"
#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"
#include "x11/x11_window_properties.h"

namespace {

// A window enters these three together and leaves them together; g_live alone decides whether a
// handle is valid.
std::unordered_set<HWND__*> g_live;
std::unordered_map<Window, HWND__*> g_byXWindow;
std::vector<HWND__*> g_topLevels;

constexpr long kTopLevelEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                 KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
// Without key events here, a key pressed over a child is reported on the nearest ancestor that
// selects them, the top-level X window.
constexpr long kChildEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

// A class background that is null, dead or not a brush gives the button-face colour.
unsigned long BackgroundPixel(const WindowClass* windowClass)
{
    const HGDIOBJ__* brush = LiveGdiObject(windowClass->background);
    const COLORREF color =
        brush != nullptr && brush->kind == GdiKind::Brush ? brush->color : GetSysColor(COLOR_BTNFACE);
    return x11::PixelFromColor(color);
}

void MapX(HWND__* window)
{
    x11::Connection& c = x11::Open();
    // The early return makes a repeated show harmless: no second map request and no second bid for
    // the input focus.
    if (window->mapped)
        return;
    window->mapped = true;
    XMapWindow(c.display, window->xwindow);
    // X refuses the focus to a window that is not yet viewable, and mapping completes later, so
    // the focus is requested for that moment rather than set here.
    if (!window->IsChild())
        RequestInputFocusWhenViewable(window);
}

void UnmapX(HWND__* window)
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
void ShowChildrenX(HWND__* window, bool show)
{
    x11::Connection& c = x11::Open();
    // The mapped flag is read but not changed, so a child the program had hidden stays hidden when
    // the others come back.
    for (HWND__* child : window->children)
        if (child->mapped) {
            if (show)
                XMapWindow(c.display, child->xwindow);
            else
                XUnmapWindow(c.display, child->xwindow);
        }
}

void DestroyRecord(HWND__* window)
{
    // Set first, because it is read in three places: DestroyWindow refuses a second call, the
    // owned-window loop skips the window, and its children leave their X windows to it.
    window->destroying = true;
    // Owned windows go first, then the window itself, then its children, as the window API does.
    for (HWND__* other : std::vector<HWND__*>(g_topLevels))
        if (other->owner == window && g_live.count(other) != 0 && !other->destroying)
            DestroyRecord(other);

    // The children are still live during WM_DESTROY, so the procedure can read their state; by
    // WM_NCDESTROY they are gone.
    SendMessageA(window, WM_DESTROY, 0, 0);
    // The copy keeps the loop valid while children erase themselves from the list, and the g_live
    // test skips those that a procedure has destroyed in the meantime.
    for (HWND__* child : std::vector<HWND__*>(window->children))
        if (g_live.count(child) != 0)
            DestroyRecord(child);
    SendMessageA(window, WM_NCDESTROY, 0, 0);

    // Everything that still refers to the window is cleared before the delete: focus and capture,
    // queued messages, the sibling or top-level list, and both lookup tables.
    ForgetFocusAndCapture(window);
    DropQueuedMessagesFor(window);
    if (window->parent != nullptr) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    } else {
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), window), g_topLevels.end());
    }
    g_byXWindow.erase(window->xwindow);
    g_live.erase(window);
    // Destroying the top-level X window destroys its X children with it.
    if (window->parent == nullptr || !window->parent->destroying) {
        x11::Connection& c = x11::Open();
        XDestroyWindow(c.display, window->xwindow);
    }
    delete window;
}

}  // namespace

// Looks the pointer up without dereferencing it, so it may be called with a handle that has
// outlived its window.
HWND__* LiveWindow(HWND handle)
{
    return handle != nullptr && g_live.count(handle) != 0 ? handle : nullptr;
}

HWND__* WindowFromX(Window xwindow)
{
    const auto found = g_byXWindow.find(xwindow);
    return found == g_byXWindow.end() ? nullptr : found->second;
}

const std::vector<HWND__*>& TopLevelWindows()
{
    return g_topLevels;
}

// Climbs parents but not owners: for a control in an owned dialog the result is the dialog, not
// the dialog's owner.
HWND__* TopLevelOf(HWND__* window)
{
    while (window != nullptr && window->IsChild())
        window = window->parent;
    return window;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE, LPVOID param)
{
    const WindowClass* windowClass = FindWindowClass(className);
    if (windowClass == nullptr)
        return nullptr;
    // A parent that is not live is treated as none, which fails a child window but merely leaves a
    // top-level one without an owner.
    HWND__* parentRecord = LiveWindow(parent);
    const bool child = (style & WS_CHILD) != 0;
    if (child && parentRecord == nullptr)
        return nullptr;

    x11::Connection& c = x11::Open();
    // Taken before x is overwritten, since a real request for 0,0 must still reach the window
    // manager and a default must not.
    const bool placed = x != CW_USEDEFAULT;
    if (!placed)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    // Keeps both sizes within a signed 16-bit range, so they fit the two halves of the WM_SIZE
    // parameter.
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);

    auto* window = new HWND__;
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->text = windowName != nullptr ? windowName : "";
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if (child) {
        window->parent = parentRecord;
        // For a child the menu argument carries the control id that GetDlgItem searches for.
        window->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        window->owner = TopLevelOf(parentRecord);
    }

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BackgroundPixel(windowClass);
    attributes.event_mask = child ? kChildEvents : kTopLevelEvents;
    attributes.bit_gravity = NorthWestGravity;
    {
        // The returned id does not prove success, as Xlib chooses it before the server answers;
        // the trap catches a refusal while the record can still be deleted without touching any
        // table.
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

    // Entered before WM_CREATE, because the procedure may create children, and those need this
    // handle to pass LiveWindow.
    g_live.insert(window);
    g_byXWindow[window->xwindow] = window;
    if (child) {
        parentRecord->children.push_back(window);
    } else {
        g_topLevels.push_back(window);
        x11::SetBasicProperties(window->xwindow, window->owner != nullptr ? window->owner->xwindow : 0);
        if (placed)
            x11::SetRequestedPosition(window->xwindow, x, y);
        x11::SetWindowTitle(window->xwindow, window->text);
    }

    // On a veto DestroyWindow runs the full teardown; if the procedure has already destroyed the
    // window, that call finds nothing live and does nothing.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0 && LiveWindow(window) != nullptr)
        ShowWindow(window, SW_SHOW);
    // Null if the window was destroyed while it was being created or shown.
    return LiveWindow(window);
}

BOOL DestroyWindow(HWND handle)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr || window->destroying)
        return FALSE;
    DestroyRecord(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return LiveWindow(window) != nullptr ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call succeeded; a dead
// handle also gives FALSE.
BOOL ShowWindow(HWND handle, int command)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
    x11::Connection& c = x11::Open();
    switch (command) {
    case SW_HIDE:
        window->style &= ~WS_VISIBLE;
        UnmapX(window);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        window->style |= WS_VISIBLE;
        // Under a window manager the window is mapped and then iconified by request, and
        // window->iconic is left as it was. Children take the other branch even when a manager
        // runs.
        if (!window->IsChild() && x11::WindowManagerRunning()) {
            MapX(window);
            XIconifyWindow(c.display, window->xwindow, c.screen);
        } else if (!window->iconic) {
            // With no window manager nobody can take the window away: minimising is our own
            // state, and the window shows what a minimised window paints, its controls hidden.
            MapX(window);
            // Set before WM_SIZE goes out, so a handler that calls IsIconic gets the new answer.
            // It also keeps a second minimise from repeating the messages.
            window->iconic = true;
            ShowChildrenX(window, false);
            SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
            InvalidateRect(window, nullptr, TRUE);
        }
        break;
    case SW_RESTORE:
        window->style |= WS_VISIBLE;
        if (window->iconic && !x11::WindowManagerRunning()) {
            window->iconic = false;
            ShowChildrenX(window, true);
            // Minimising left width and height in the record, so they serve as the restored size:
            // 300 by 200 is packed as 200 * 65536 + 300 = 13107500.
            SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(window->width), static_cast<WORD>(window->height)));
            InvalidateRect(window, nullptr, TRUE);
        }
        // MapX returns early for a window already marked mapped, so the map request is made
        // directly here.
        if (window->mapped && !window->IsChild())
            XMapWindow(c.display, window->xwindow);  // de-iconifies under a window manager
        MapX(window);
        break;
    default:
        window->style |= WS_VISIBLE;
        MapX(window);
        break;
    }
    // Xlib buffers requests; without the flush the change could wait until the program next reads
    // events.
    XFlush(c.display);
    return wasVisible;
}

BOOL IsWindowVisible(HWND handle)
{
    // Every window from this one up to its top-level window must have WS_VISIBLE. The walk stops
    // there, so a hidden owner does not matter.
    for (HWND__* window = LiveWindow(handle); window != nullptr; window = window->IsChild() ? window->parent : nullptr)
        if ((window->style & WS_VISIBLE) == 0)
            return FALSE;
    // A dead handle skips the loop entirely and is turned into FALSE here.
    return LiveWindow(handle) != nullptr ? TRUE : FALSE;
}

BOOL IsIconic(HWND handle)
{
    HWND__* window = LiveWindow(handle);
    return window != nullptr && window->iconic ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    const bool wasDisabled = !window->enabled;
    // WM_ENABLE is sent on a real change only, and after the field is set, so IsWindowEnabled
    // agrees with the message.
    if (window->enabled != (enable != FALSE)) {
        window->enabled = enable != FALSE;
        SendMessageA(window, WM_ENABLE, window->enabled ? TRUE : FALSE, 0);
    }
    // The result describes the earlier state: TRUE means the window was disabled before the call.
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle)
{
    HWND__* window = LiveWindow(handle);
    return window != nullptr && window->enabled ? TRUE : FALSE;
}

HWND GetParent(HWND handle)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return nullptr;
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetDlgItem(HWND dialog, int id)
{
    HWND__* window = LiveWindow(dialog);
    if (window == nullptr)
        return nullptr;
    // Grandchildren are not searched, and the earliest created child wins among equal ids. The
    // step through UINT keeps a negative id from being sign-extended: -1 is compared as
    // 4294967295.
    for (HWND__* child : window->children)
        if (child->id == static_cast<UINT_PTR>(static_cast<UINT>(id)))
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    HWND__* window = LiveWindow(handle);
    return window != nullptr && window->IsChild() ? static_cast<int>(window->id) : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (LiveWindow(window) == nullptr)
        return FALSE;
    // Text travels as a message, so a procedure can keep or show it in its own way; its answer
    // decides the result.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    // A negative size must stop here, since the cast to the unsigned WPARAM would turn it into a
    // huge buffer length.
    if (LiveWindow(window) == nullptr || buffer == nullptr || size <= 0)
        return 0;
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window)
{
    if (LiveWindow(window) == nullptr)
        return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

// Asks the server for the position, because the record's x and y are relative to the parent, and a
// window manager may have moved a top-level window. The size comes from the record: an origin at
// 110,70 and a size of 80 by 20 give 110,70,190,90.
BOOL GetWindowRect(HWND handle, RECT* rect)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    x11::Connection& c = x11::Open();
    int rootX = 0, rootY = 0;
    Window ignored = 0;
    {
        // Covers the round trip, so an X error becomes FALSE and leaves the caller's rectangle
        // untouched.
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
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    x11::Connection& c = x11::Open();
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
    // Compared after clamping and before the fields are overwritten, so a pure move, or a size
    // that clamps to the current one, sends no WM_SIZE.
    const bool resized = width != window->width || height != window->height;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    // X does not accept a size of zero, so an empty window is 1 by 1 on the server while the
    // record keeps 0.
    XMoveResizeWindow(c.display, window->xwindow, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    // A window of fixed size tells the window manager its new size, or the manager puts it back.
    if (!window->IsChild() && (window->style & DS_MODALFRAME) != 0)
        x11::SetFixedSize(window->xwindow, x, y, width, height);
    if (resized)
        SendMessageA(window, WM_SIZE, window->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    if (repaint)
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// An unknown index gives 0, which a caller cannot tell from a stored 0.
LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_ID: return static_cast<LONG_PTR>(window->id);
    case GWLP_USERDATA: return window->userData;
    case DWLP_MSGRESULT: return window->dialogWords[0];
    case DWLP_DLGPROC: return window->dialogWords[1];
    case DWLP_USER: return window->dialogWords[2];
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr)
        return 0;
    // Read before the switch overwrites the value, since the previous one is the result.
    LONG_PTR old = GetWindowLongPtrA(handle, index);
    switch (index) {
    // Changes the record alone: setting or clearing WS_VISIBLE here neither maps nor unmaps the X
    // window.
    case GWL_STYLE: window->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays in place.
        if (value == 0)
            return 0;
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID: window->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: window->userData = value; break;
    case DWLP_MSGRESULT: window->dialogWords[0] = value; break;
    case DWLP_DLGPROC: window->dialogWords[1] = value; break;
    case DWLP_USER: window->dialogWords[2] = value; break;
    default: return 0;
    }
    return old;
}

// The screen size comes from the X connection, the icon sizes are fixed, and any other index gives
// 0.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return x11::Open().width;
    case SM_CYSCREEN: return x11::Open().height;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}
