#pragma once

// Asking X for the keyboard, and how X reports held keys. Every request carries a real time stamp:
// a request stamped CurrentTime can undo a later one that reached the server first.

#include <X11/Xlib.h>

namespace x11 {

// A time stamp of the server's for now, from a change of a property of the program's own on the
// window, which must select PropertyChangeMask (the server stamps the PropertyNotify it sends
// back). Other events that arrive meanwhile stay queued. One round trip, never a wait for an
// event: CurrentTime when the window is gone or reports no property changes.
Time ServerTime(Window window);

// Asks the window manager to activate the top-level window (_NET_ACTIVE_WINDOW with the source
// "application"): userTime is the time of the user's last input to the program, currentlyActive
// the program's window that has the focus now, or 0.
void RequestActivation(Window window, Time userTime, Window currentlyActive);

// Tells the window manager the time of the user's last input to the program (_NET_WM_USER_TIME),
// which it weighs when it decides whether a new window takes the focus.
void SetUserTime(Window window, Time time);

// Gives the window the input focus, for when no window manager does. The window must be viewable;
// if it stops being so before the server sees the request, the error is trapped and the request is
// lost.
void SetInputFocus(Window window, Time time);

// Asks the server to send a held key as repeated presses and one release instead of release and
// press pairs (XKB's detectable auto-repeat), or to stop doing so. The answer comes back with the
// next round trip: DetectableAutoRepeatDone() says whether the server did what was last asked,
// waiting for it only when it has not come.
void AskDetectableAutoRepeat(bool on);
bool DetectableAutoRepeatDone();
// Whether the server sends held keys as presses only, as it answered what was last asked (before
// any ask, it sends pairs).
bool HeldKeysComeAsPressesOnly();

}  // namespace x11
