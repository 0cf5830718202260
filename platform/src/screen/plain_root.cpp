// A plain X screen (Xorg, Xvfb, with or without a window manager): the root window is the screen,
// windows included. It is read with them, and drawn on over them; the drawing stays until the
// windows under it repaint.

#include "screen/overlay_window.h"
#include "screen/screen_back_end.h"
#include "x11/connection/x11_connection.h"
#include "x11/drawing/x11_pixel_blocks.h"

namespace screen {

bool ReadRoot(const Block& block, Rows rows)
{
    return x11::ReadBlock(x11::Open().root, block.x, block.y, block.width, block.height, rows);
}

namespace {

bool DrawOnRoot(const Block& block, Rows rows)
{
    // An overlay already at the place keeps its job when a compositor has stopped since: drawing
    // on the root under it would be hidden by it, and taking it away would expose the windows
    // under it, whose repaint would wipe the drawing at once.
    if (OverlayAt(block.x, block.y))
        return DrawInOverlay(block, rows);
    return x11::WriteBlock(x11::Open().root, x11::RootGc(), block.x, block.y, block.width, block.height, rows);
}

}  // namespace

const BackEnd kPlainRoot{ScreenKind::PlainX, ReadRoot, DrawOnRoot, nullptr};

}  // namespace screen
