#pragma once

// Reading and drawing through the screen's device context, on whatever kind of screen this is
// (x11/x11_screen_kind.h). The block is already clipped to the screen. On failure the last error
// says why when the platform knows (win/errors.h).

#include <X11/Xlib.h>

#include "win/types.h"
#include "x11/drawing/x11_pixel_blocks.h"

// What the monitor shows in the width x height block at (x, y): the root window where the X server
// has the picture, the desktop's own reading where it does not.
bool ReadScreenBlock(int x, int y, int width, int height, x11::PixelRows rows);

// Draws the block at (x, y) of the screen where it will be seen: on the root window through the
// screen context's gc on a plain X screen, in a screen overlay where a compositor or the Wayland
// desktop would not show the root (and, on any screen, where an overlay is already shown there).
bool DrawScreenBlock(GC gc, int x, int y, int width, int height, x11::PixelRows rows);

// Reads the block from a desktop that does not let the X server show its picture (XWayland).
// ERROR_SUCCESS with the rows filled, or the reason it could not, with the rows unchanged.
DWORD ReadDesktopScreen(int x, int y, int width, int height, x11::PixelRows rows);
