// A compositing manager runs (someone owns _NET_WM_CM_S<screen>): the root window still reads
// back the picture the compositor composed, screen overlays included, but drawing on the root is
// lost when the compositor next paints that part of the screen, which under some is their next
// frame. Drawing goes into a screen overlay instead.

#include "screen/overlay_window.h"
#include "screen/screen_back_end.h"
#include "x11/connection/x11_connection.h"
#include "x11/drawing/x11_pixel_blocks.h"

namespace screen {

namespace {

bool ReadComposedRoot(const Block& block, Rows rows)
{
    return x11::ReadBlock(x11::Open().root, block.x, block.y, block.width, block.height, rows);
}

bool DrawInOverlay(const Block& block, Rows rows)
{
    return ShowInOverlay(block.x, block.y, block.width, block.height, rows);
}

}  // namespace

const BackEnd kCompositedRoot{ScreenKind::Composited, ReadComposedRoot, DrawInOverlay, nullptr};

}  // namespace screen
