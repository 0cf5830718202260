#pragma once

// The screen's size, kept current. A RandR client (xrandr, a display settings tool, a monitor
// plugged in) can resize the screen while the program runs; clipping to a size read once at start-up
// then either leaves part of a grown screen out or asks for pixels past the edge of a shrunk one,
// which the server refuses.

#include <X11/Xlib.h>

namespace x11 {

struct Connection;

// Asks for the root window's ConfigureNotify, which the server sends whenever the screen's size
// changes (RandR resizes the root), and for the root's size once the events are asked for: the
// size the connection was opened with may have changed before. Called once, as the connection
// opens; TakeScreenSize takes that answer once it has come.
void FollowScreenSize(Connection& connection);
void TakeScreenSize(Connection& connection);

// When the event tells of a new screen size, records it in the connection (its width and height)
// and returns true; other events are left alone (false).
bool TakeScreenSizeEvent(XEvent& event);

}  // namespace x11
