/*
 * Scales each 8-bit channel to its visual mask and joins the three into one pixel.
 */
#include "x11/drawing/x11_colors.h"

#include "x11/connection/x11_connection.h"

namespace x11 {

namespace {

unsigned long Scale(unsigned value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    // Adding 127 rounds to nearest: for a 5-bit mask 128 gives 4095 / 255 = 16, and 255 gives 31.
    return ((static_cast<unsigned long>(value) * top + 127) / 255) << shift;
}

}  // namespace

unsigned long PixelFromColor(std::uint32_t color)
{
    const PixelFormat& format = Open().format;
    return Scale(color & 0xFF, format.redMask) | Scale((color >> 8) & 0xFF, format.greenMask) |
           Scale((color >> 16) & 0xFF, format.blueMask);
}

}  // namespace x11
