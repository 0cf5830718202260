#pragma once

// The picture the desktop portal answers with: PNG bytes another program wrote, trusted no
// further than a decoder that refuses what it cannot read and a bound taken from this display.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "x11/display/x11_output_layout.h"

namespace portal {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // B, G, R, 0; rows top-down
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The largest picture of the desktop this display can be shown in: its outputs' layout (in X
// pixels) at the largest scale a desktop gives an output (what the portal pictures is in output
// pixels), and never more than the largest desktops made.
struct PictureBound {
    int width = 0;
    int height = 0;
    std::uint64_t pixels = 0;
    std::size_t bytes = 0;  // the most a PNG of that many pixels takes, with room for its other chunks
};
PictureBound BoundFor(const x11::ScreenArea& layout);

enum class Decoded { Read, Unreadable, TooLarge };

// Decodes PNG bytes into picture. TooLarge, from the header alone and before anything of the
// picture's size is made, when it is wider or higher than the bound.
Decoded DecodePortalPicture(const std::vector<unsigned char>& bytes, const PictureBound& bound, Picture& picture);

}  // namespace portal
