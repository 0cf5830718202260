#include "winapi/messages/event_translation.h"

#include "win/window.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/input/keyboard_keys.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/display/x11_screen_size.h"
#include "x11/windows/x11_window_manager_protocols.h"
#include "x11/windows/x11_window_properties.h"

namespace {

LPARAM PointParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y)));
}

// Where a pointer event goes: the window with the capture, or the one the pointer is in; and the
// point in that window's client coordinates.
WindowRecord* PointerTarget(WindowRecord* window, Window eventWindow, int& x, int& y)
{
    WindowRecord* capture = LiveWindow(GetCapture());
    if (capture == nullptr || capture == window)
        return window;
    x11::Connection& c = x11::Open();
    Window ignored = 0;
    int tx = 0, ty = 0;
    x11::ErrorTrap trap(c.display);
    XTranslateCoordinates(c.display, eventWindow, capture->xwindow, x, y, &tx, &ty, &ignored);
    if (trap.Failed())
        return window;
    x = tx;
    y = ty;
    return capture;
}

std::optional<TranslatedInput> TranslatePointer(WindowRecord* window, XEvent& event)
{
    UINT message = 0;
    int x = 0, y = 0;
    unsigned int state = 0;
    if (event.type == MotionNotify) {
        message = WM_MOUSEMOVE;
        x = event.xmotion.x;
        y = event.xmotion.y;
        state = event.xmotion.state;
    } else {
        NoteUserTime(event.xbutton.time);
        if (event.xbutton.button != Button1)
            return std::nullopt;
        message = event.type == ButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        x = event.xbutton.x;
        y = event.xbutton.y;
        state = event.xbutton.state;
    }
    WindowRecord* target = PointerTarget(window, event.xany.window, x, y);
    if (target == nullptr)
        return std::nullopt;
    WPARAM keys = (state & ShiftMask) != 0 ? MK_SHIFT : 0;
    if (message == WM_MOUSEMOVE ? (state & Button1Mask) != 0 : message == WM_LBUTTONDOWN)
        keys |= MK_LBUTTON;
    return TranslatedInput{MSG{target->handle, message, keys, PointParam(x, y)}, false};
}

void TranslateWmState(WindowRecord* window)
{
    const long state = x11::ReadWmState(window->xwindow);
    if (state < 0)
        return;
    const bool iconic = state == IconicState;
    if (iconic == window->iconic)
        return;
    window->iconic = iconic;
    SendMessageA(window->handle, WM_SIZE, iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                 iconic ? 0 : MAKELPARAM(static_cast<WORD>(window->width), static_cast<WORD>(window->height)));
    if (!iconic)
        InvalidateRect(window->handle, nullptr, TRUE);
}

// A top-level window's new size, from the server (the window manager, or the user through it).
void TranslateConfigure(WindowRecord* window, const XConfigureEvent& configure)
{
    if (window->IsChild() || (configure.width == window->width && configure.height == window->height))
        return;
    window->width = configure.width;
    window->height = configure.height;
    SendMessageA(window->handle, WM_SIZE, window->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(window->width), static_cast<WORD>(window->height)));
}

// Only real changes of the top-level focus: not the pointer's, not moves inside the window.
void TranslateFocusChange(WindowRecord* window, const XFocusChangeEvent& focus)
{
    if (window->IsChild() || focus.detail == NotifyPointer || focus.detail == NotifyInferior ||
        focus.mode == NotifyGrab || focus.mode == NotifyUngrab)
        return;
    OnTopLevelFocusChange(window, focus.type == FocusIn);
}

// An event for one of the program's windows, which the caller holds.
std::optional<TranslatedInput> TranslateWindowEvent(WindowRecord* window, XEvent& event)
{
    x11::Connection& c = x11::Open();
    switch (event.type) {
    case Expose: {
        // The server has cleared the exposed part to the window's background already.
        const RECT exposed{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height};
        InvalidateRect(window->handle, &exposed, FALSE);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: return TranslatePointer(window, event);
    case ClientMessage:
        if (event.xclient.message_type == c.atoms.wmProtocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == c.atoms.wmDeleteWindow)
            return TranslatedInput{MSG{window->handle, WM_SYSCOMMAND, SC_CLOSE, 0}, false};
        break;
    case ConfigureNotify: TranslateConfigure(window, event.xconfigure); break;
    case MapNotify:
        window->viewable = true;
        if (!window->IsChild())
            OnTopLevelViewable(window);
        break;
    case UnmapNotify: window->viewable = false; break;
    case PropertyNotify:
        if (event.xproperty.atom == c.atoms.wmState && !window->IsChild())
            TranslateWmState(window);
        break;
    case FocusIn:
    case FocusOut: TranslateFocusChange(window, event.xfocus); break;
    default: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TranslatedInput> TranslateXEvent(XEvent& event)
{
    // It names no window: it follows a FocusIn.
    if (event.type == KeymapNotify) {
        OnKeymapNotify(event.xkeymap);
        return std::nullopt;
    }
    // What concerns the screen or the program as a whole, not one window's procedure.
    if (x11::TakeScreenSizeEvent(event) || x11::AnswerPing(event))
        return std::nullopt;
    WindowRecord* window = WindowFromX(event.xany.window);
    if (window != nullptr && window->destroying)
        window = nullptr;
    // The keyboard's state follows every key, a key for a window that has gone too.
    if (event.type == KeyPress || event.type == KeyRelease) {
        if (const std::optional<MSG> key = TranslateKeyEvent(window, event))
            return TranslatedInput{*key, true};
        return std::nullopt;
    }
    if (window == nullptr)
        return std::nullopt;
    // What the window's procedures do with the messages sent from here may destroy it.
    WindowHold hold(window);
    return TranslateWindowEvent(window, event);
}
