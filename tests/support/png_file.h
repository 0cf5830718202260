#pragma once

// A PNG file's pixels, through libpng: the pictures other programs write (grim's screenshots, the
// installed icons), as one 0xAARRGGBB word per pixel.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngPixels {
    bool read = false;  // false: not a PNG file libpng can read
    int width = 0;
    int height = 0;
    // Top row first, 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
};

PngPixels ReadPng(const std::string& path);

}  // namespace testing_support
