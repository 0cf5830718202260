#include "x11/windows/x11_input_focus.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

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

bool SetDetectableAutoRepeat(bool on)
{
    Connection& c = Open();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(c.display, on ? True : False, &supported);
    const bool now = XkbGetDetectableAutoRepeat(c.display, &supported) == True && supported == True;
    return now == on;
}

}  // namespace x11
