#pragma once

// What a top-level window tells the window manager about itself.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

// WM_NAME and WM_ICON_NAME (STRING where Latin-1 holds the title, UTF8_STRING otherwise, whatever
// the locale) and _NET_WM_NAME (UTF-8). The title is UTF-8.
void SetWindowTitle(Window window, const std::string& title);

// WM_CLASS, WM_PROTOCOLS with WM_DELETE_WINDOW and _NET_WM_PING, WM_HINTS with input, the process
// that owns the window (_NET_WM_PID and WM_CLIENT_MACHINE), and WM_TRANSIENT_FOR when the window has
// an owner.
void SetBasicProperties(Window window, Window transientFor);

// A window placed where the program asked, not where the window manager would choose.
void SetRequestedPosition(Window window, int x, int y);

// A window the user cannot resize: minimum and maximum size both the given size, at that position.
void SetFixedSize(Window window, int x, int y, int width, int height);

// _NET_WM_WINDOW_TYPE.
void SetWindowType(Window window, Atom type);

// _NET_WM_STATE atoms to start with (set before mapping).
void SetInitialStates(Window window, const std::vector<Atom>& states);

// The frame's buttons: the caption, a close box, and a minimise box when asked for; never a
// maximise box or a resize border.
void SetDecorations(Window window, bool minimizeBox);

// _NET_WM_ICON: each image is width, height, then width x height ARGB words, one after another.
void SetIcons(Window window, const std::vector<unsigned long>& data);

// WM_STATE's state word, or -1 when the window manager has not set it.
long ReadWmState(Window window);

// A border of the given width and pixel drawn by the server round the window, for when no window
// manager frames it.
void SetOwnBorder(Window window, unsigned width, unsigned long pixel);

// Whether a window manager runs on the screen (someone owns WM_S<n>).
bool WindowManagerRunning();

}  // namespace x11
