#pragma once

// Reading a block of the screen where the X server cannot show it to us (XWayland): the desktop
// portal takes a picture of the whole desktop, and the block is taken from it.

#include <functional>

#include "portal/portal_failure.h"
#include "screen/screen_rows.h"

namespace portal {

// Reads w x h pixels at (x, y) of the X screen into rows. While the desktop answers (it may ask
// the user first), serve is called whenever the X connection has events, so that windows keep
// painting, and stop is asked after each serve: when it says so the request is closed and the
// read ends with Failure::Stopped (empty: the wait ends only with the answer or its bound).
// Nothing is written to rows unless the whole block was read. The portal's file is removed once
// read, when it is the one made for this request.
Failure ReadScreenBlock(int x, int y, int width, int height, screen::Rows rows, const std::function<void()>& serve,
                        const std::function<bool()>& stop = {});

}  // namespace portal
