// A compositing manager runs (someone owns _NET_WM_CM_S<screen>): the root window still reads
// back the picture the compositor composed, screen overlays included, but drawing on the root is
// lost when the compositor next paints that part of the screen, which under some is their next
// frame. Drawing goes into a screen overlay instead.

#include "screen/screen_back_end.h"

namespace screen {

const BackEnd kCompositedRoot{ScreenKind::Composited, ReadRoot, DrawInOverlay, nullptr};

}  // namespace screen
