#pragma once

// Reading a block of the screen where the X server cannot show it to us (XWayland): the desktop
// portal takes a picture of the whole desktop, and the block is taken from it.

#include <functional>

#include "portal/portal_failure.h"
#include "screen/screen_rows.h"

namespace portal {

// Reads w x h pixels at (x, y) of the X screen into rows. While the desktop answers (it may ask
// the user first), serve is called whenever the X connection has events, so that windows keep
// painting. Nothing is written to rows unless the whole block was read.
Failure ReadScreenBlock(int x, int y, int width, int height, screen::Rows rows, const std::function<void()>& serve);

}  // namespace portal
