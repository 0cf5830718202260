#pragma once

// Colours as the X visual wants them.

#include <cstdint>

namespace x11 {

// The pixel value of a colour given as 0x00BBGGRR (the window API's COLORREF) on the default
// TrueColor visual.
unsigned long PixelFromColor(std::uint32_t color);

}  // namespace x11
