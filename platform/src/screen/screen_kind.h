#pragma once

// What kind of screen the platform draws on, which decides how the screen's device context reads
// and draws. The desktops differ in how a program reaches what the monitor shows:
// - a plain X screen: the root window is the screen, windows included; read it and draw on it;
// - a compositing manager runs: the root reads back the composited picture, but drawing on it is
//   lost at the compositor's next frame, so drawing goes into a window of its own;
// - XWayland: the root is neither what the monitor shows nor readable (its shared-memory read
//   returns black and says it succeeded); the desktop, not the X server, holds the picture.
// The kind is decided from facts gathered on the server by one pure rule, so that the rule is
// tested apart from any server. A compositor can start or stop at any time: CurrentScreenKind()
// looks again each time it is asked.

#include <string>
#include <vector>

namespace screen {

enum class ScreenKind { PlainX, Composited, XWayland };

// What the rule decides from.
struct ScreenFacts {
    bool compositorSelectionOwned = false;      // someone owns _NET_WM_CM_S<screen>
    std::vector<std::string> outputNames;       // the RandR outputs' names; empty when there are none
    bool waylandDisplaySet = false;             // WAYLAND_DISPLAY is set and not empty
    bool xwaylandExtension = false;             // the server offers the XWAYLAND extension
    std::vector<std::string> inputDeviceNames;  // XInput's device names; empty without XInput
};

// XWayland, by the surest sign first:
// - the XWAYLAND extension, which Xwayland 23.1 and later offer so that clients can tell;
// - an output named "XWAYLAND" and a number, as XWayland names every output it makes;
// - an input device named as XWayland names those it makes for its seat ("xwayland-pointer:13",
//   "xwayland-keyboard:13": "xwayland-", a kind, a colon and the seat's number), for an XWayland
//   whose outputs are named otherwise;
// - WAYLAND_DISPLAY, only when the server names no outputs at all: an X server started inside a
//   Wayland session (a nested or virtual one) inherits it, so it cannot decide alone.
// XWayland's own window manager owns the compositor selection, so XWayland is told first; then
// the selection says whether a compositing manager runs.
ScreenKind DecideScreenKind(const ScreenFacts& facts);

// The kind of the connection's screen now. The server's extension, outputs and input devices are
// as the connection found them when it opened; the compositor selection's owner as the last event
// read about it said (x11/display/x11_selection_owners.h), so that a press, whose read of the
// screen waits for the server, draws as the owner was when the server answered it.
ScreenKind CurrentScreenKind();

// The facts as the server and the environment give them now.
ScreenFacts GatherScreenFacts();

// For tests that take a path of one kind on a server of another: every later CurrentScreenKind()
// answers kind, until ClearForcedScreenKind().
void ForceScreenKind(ScreenKind kind);
void ClearForcedScreenKind();

const char* ScreenKindName(ScreenKind kind);

}  // namespace screen
