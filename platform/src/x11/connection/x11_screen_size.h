#pragma once

// The screen's size, kept current. A RandR client (xrandr, a display settings tool, a monitor
// plugged in) can resize the screen while the program runs; clipping to a size read once at start-up
// then either leaves part of a grown screen out or asks for pixels past the edge of a shrunk one,
// which the server refuses.

#include <X11/Xlib.h>

namespace x11 {

struct Connection;

// Asks for the events that tell of a new screen size: RandR's screen-change events where the server
// has the extension, and the root window's ConfigureNotify everywhere. Called once, as the
// connection opens.
void FollowScreenSize(Connection& connection);

// When the event tells of a new screen size, records it in the connection (its width and height)
// and returns true; other events are left alone (false).
bool TakeScreenSizeEvent(XEvent& event);

}  // namespace x11
