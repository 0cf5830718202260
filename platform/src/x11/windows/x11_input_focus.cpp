#include "x11/windows/x11_input_focus.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/connection/x11_server_extensions.h"
#include "x11/connection/x11_xcb_xkb.h"

namespace x11 {

namespace {

struct TimeStampRequest {
    Window window;
    Atom property;
};

Bool IsTimeStamp(Display*, XEvent* event, XPointer request)
{
    const auto* r = reinterpret_cast<const TimeStampRequest*>(request);
    return event->type == PropertyNotify && event->xproperty.window == r->window && event->xproperty.atom == r->property
               ? True
               : False;
}

}  // namespace

Time ServerTime(Window window)
{
    Connection& c = Open();
    const Atom property = c.atoms.programTimeStamp;
    TimeStampRequest request{window, property};
    {
        // Appending nothing changes nothing, but the server still reports the change, with its time.
        ErrorTrap trap(c.display);
        XChangeProperty(c.display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
        if (trap.Failed())
            return CurrentTime;  // the window is gone
    }
    // The trap waited for the server to handle the change, and the server sends the event before
    // its answer to that wait: it is queued now, or it is not coming (the window reports nothing).
    XEvent event;
    if (XCheckIfEvent(c.display, &event, IsTimeStamp, reinterpret_cast<XPointer>(&request)) == False)
        return CurrentTime;
    return event.xproperty.time;
}

void RequestActivation(Window window, Time userTime, Window currentlyActive)
{
    Connection& c = Open();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = c.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // the request comes from an application
    event.xclient.data.l[1] = static_cast<long>(userTime);
    event.xclient.data.l[2] = static_cast<long>(currentlyActive);
    XSendEvent(c.display, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(c.display);
}

void SetUserTime(Window window, Time time)
{
    Connection& c = Open();
    const unsigned long value = time;  // format-32 data is an array of long
    XChangeProperty(c.display, window, c.atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

void SetInputFocus(Window window, Time time)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    XSetInputFocus(c.display, window, RevertToParent, time);
}

namespace {

struct AutoRepeatQuestion {
    bool asked = false;
    bool on = false;
    xcb_xkb_per_client_flags_cookie_t cookie{};
    bool answered = false;
    bool done = false;
};

AutoRepeatQuestion g_autoRepeat;

}  // namespace

void AskDetectableAutoRepeat(bool on)
{
    Connection& c = Open();
    if (g_autoRepeat.asked && !g_autoRepeat.answered)
        xcb_discard_reply(c.xcb, g_autoRepeat.cookie.sequence);
    g_autoRepeat = {};
    g_autoRepeat.asked = true;
    g_autoRepeat.on = on;
    // Xlib turned XKB on for the connection as it opened; the connection asked for its number then.
    if (Extension(c, &xcb_xkb_id) == nullptr) {
        g_autoRepeat.answered = true;
        g_autoRepeat.done = !on;  // a server without XKB sends pairs: what "off" asks for
        return;
    }
    constexpr std::uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    g_autoRepeat.cookie =
        xcb_xkb_per_client_flags(c.xcb, XCB_XKB_ID_USE_CORE_KBD, kDetectable, on ? kDetectable : 0, 0, 0, 0);
}

bool DetectableAutoRepeatDone()
{
    if (!g_autoRepeat.asked)
        return false;
    if (!g_autoRepeat.answered) {
        Connection& c = Open();
        xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(c.xcb, g_autoRepeat.cookie, nullptr);
        constexpr std::uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        if (reply != nullptr) {
            const bool supported = (reply->supported & kDetectable) != 0;
            const bool now = supported && (reply->value & kDetectable) != 0;
            g_autoRepeat.done = now == g_autoRepeat.on;
        }
        std::free(reply);
        g_autoRepeat.answered = true;
    }
    return g_autoRepeat.done;
}

bool HeldKeysComeAsPressesOnly()
{
    // Done: as asked. Not done: as it was before the ask, the opposite of what was asked.
    return DetectableAutoRepeatDone() ? g_autoRepeat.on : g_autoRepeat.asked && !g_autoRepeat.on;
}

}  // namespace x11
