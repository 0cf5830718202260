#pragma once

// Colours as the X visual wants them.

#include <X11/Xlib.h>

#include "win/gdi.h"

namespace x11 {

// The pixel value of a COLORREF (0x00BBGGRR) on the default TrueColor visual.
unsigned long PixelFromColor(COLORREF color);

}  // namespace x11
