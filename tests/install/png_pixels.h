#pragma once

// A PNG file's pixels, through libpng, in the form the test's icon file reader gives.

#include <cstdint>
#include <string>
#include <vector>

struct PngPixels {
    bool read = false;  // false: not a PNG file libpng can read
    int width = 0;
    int height = 0;
    // Top row first, 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
};

PngPixels ReadPngPixels(const std::string& path);
