#pragma once

// Moving blocks of 32-bit B, G, R, X pixels between our memory and a drawable (the root window,
// one of ours, or a pixmap), and between two drawables inside the server: the drawing verbs
// beneath the screen's and the windows' device contexts. The rows in memory are screen::Rows. The
// caller clips the block to the drawable first: X refuses a read past an edge.

#include <X11/Xlib.h>

#include "screen/screen_rows.h"

namespace x11 {

// Reads w x h pixels at (x, y) of the drawable. Byte 3 of each pixel comes back as the server
// holds it (0, or whatever was drawn there). False when the server refused the read or memory for
// it ran out; the rows are then unspecified.
bool ReadBlock(Drawable drawable, int x, int y, int width, int height, screen::Rows rows);

// Draws w x h pixels at (x, y) of the drawable through gc. False when the server refused it or
// memory for it ran out. Returns once the server has taken the pixels, so they may change.
bool WriteBlock(Drawable drawable, GC gc, int x, int y, int width, int height, screen::Rows rows);

// Copies w x h pixels at (fromX, fromY) of one drawable to (toX, toY) of another through gc, inside
// the server. False when the server refused.
bool CopyBlock(Drawable from, Drawable to, GC gc, int fromX, int fromY, int width, int height, int toX, int toY);

// A GC on the root window that draws over the windows there, and copies from the root with them.
GC RootGc();

}  // namespace x11
