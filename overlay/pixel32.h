#pragma once

#include <cstdint>

// One pixel in four bytes: blue, green, red, then alpha in an image or an unused byte in a copy of
// the screen. Read as a little-endian word that is blue in bits 0-7, green in 8-15, red in 16-23
// and byte 3 in bits 24-31. A pixel block is width x height of these with no gap between rows,
// the bottom row of the picture first.
using Pixel32 = std::uint32_t;
