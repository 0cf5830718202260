#pragma once

// The one connection to the X server, opened on first use. Everything the platform does on X goes
// through it. Losing the server, having none, or a display whose default visual we cannot draw on
// ends the program with one line on stderr and a non-zero status.

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11 {

struct PixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    unsigned long redMask = 0, greenMask = 0, blueMask = 0;
    // A 32-bit little-endian ZPixmap pixel that is B, G, R, X: the same bytes as a 32-bit DIB pixel.
    bool isBgrx32 = false;
};

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState;
    Atom netWmName, netWmIcon, netWmState, netWmStateModal, netWmStateSkipTaskbar;
    Atom netWmPid, netWmPing;
    Atom netWmWindowType, netWmWindowTypeDialog, netWmWindowTypeNotification;
    Atom netActiveWindow, netWmUserTime;
    Atom motifWmHints, utf8String;
    Atom comptonShadow;     // a window's ask of compositors that draw shadows: none for it
    Atom programTimeStamp;  // a property of the program's own, changed to learn the server's time
    // The selections a window manager and a compositing manager of the connection's screen own.
    Atom windowManagerSelection, compositorSelection;
};

struct Connection {
    Display* display = nullptr;
    // The same connection as xcb sees it: requests sent through it can be sent together and their
    // replies taken later, where Xlib waits for each one it sends.
    xcb_connection_t* xcb = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    int width = 0, height = 0;  // the screen's size now (x11_screen_size keeps it current)
    PixelFormat format;
    Atoms atoms{};
};

// Opens the display on the first call; later calls return the same connection. What the platform
// needs to know of the server is asked for then, all at once (x11_connection.cpp says how).
Connection& Open();

// Whether the display has been opened (the platform never opens it just to close it).
bool IsOpen();

// The program's name in the one-line messages it prints before ending.
inline constexpr const char* kProgramName = "quarrin";

}  // namespace x11
