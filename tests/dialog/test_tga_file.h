#pragma once

// test.tga as a test wants it, written into the current directory.

#include <cstdint>
#include <vector>

// An 18-byte header (image type, width, height, 32 bits per pixel, 8 alpha bits, lower-left
// origin) and the pixels as stored: B, G, R, A words (0xAARRGGBB), the first row the bottom one.
bool WriteTestTga(std::uint8_t imageType, int width, int height, const std::vector<std::uint32_t>& pixels);
