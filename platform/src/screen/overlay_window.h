#pragma once

// Screen overlays: where drawing on the root window would not be seen (a compositing manager
// redraws over it, XWayland drops it), a block drawn on the screen is shown in a window of its
// own at that place instead. Each is a borderless override-redirect window of the block's size
// whose background is the drawn pixels, so the server repaints it by itself on every exposure,
// even while the program is busy. It lets the pointer through (an empty input shape), never
// takes the focus, and no window manager lists it. It stays until a later block drawn at the
// same place replaces it (the window is reused, resized) or the program ends.

#include "screen/screen_rows.h"

namespace screen {

// Shows the width x height pixels as the overlay at screen point (x, y), which the caller has
// clipped to the screen. False when the server refused; the place then shows what it showed.
bool ShowInOverlay(int x, int y, int width, int height, Rows rows);

// Whether an overlay is shown at screen point (x, y).
bool OverlayAt(int x, int y);

}  // namespace screen
