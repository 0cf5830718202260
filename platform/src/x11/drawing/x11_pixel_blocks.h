#pragma once

// Moving blocks of 32-bit B, G, R, X pixels between our memory and a drawable (the root window or
// one of ours). Rows are addressed by a first-row pointer and a stride in pixels, so a bottom-up
// bitmap passes a pointer to the block's top row and a negative stride. The caller clips the block
// to the drawable first: X refuses a read past an edge.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

namespace x11 {

struct PixelRows {
    std::uint32_t* top;     // the block's top row on the screen
    std::ptrdiff_t stride;  // pixels from one screen row to the next, negative for bottom-up
    // When the rows lie in shared memory that the server also holds as a pixmap (whose rows are
    // |stride| pixels, in memory order): that pixmap, and where top is in it. The pixels then
    // move inside the server, with no copy on our side.
    Pixmap pixmap = 0;
    int pixmapX = 0, pixmapY = 0;
};

// Reads w x h pixels at (x, y) of the drawable. Byte 3 of each pixel comes back as the server
// holds it (0, or whatever was drawn there). False when the server refused the read or memory for
// it ran out; the rows are then unspecified.
bool ReadBlock(Drawable drawable, int x, int y, int width, int height, PixelRows rows);

// Draws w x h pixels at (x, y) of the drawable through gc. False when the server refused it or
// memory for it ran out. Returns once the server has taken the pixels, so they may change.
bool WriteBlock(Drawable drawable, GC gc, int x, int y, int width, int height, PixelRows rows);

}  // namespace x11
