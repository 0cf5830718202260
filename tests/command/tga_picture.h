#pragma once

// The pictures the command tests write to test.tga, and where each pixel of one is meant to show.

#include <cstdint>
#include <functional>
#include <vector>

namespace command_test {

// An uncompressed 32-bit picture as the file stores it: pixels B, G, R, A (A in bits 24-31), rows in
// file order, the first row meant as the bottom row of the picture.
struct TgaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // The pixel meant to show at (x, y) of the block, y counted down from its top row.
    std::uint32_t ShownAt(int x, int y) const { return pixels[static_cast<std::size_t>((height - 1 - y) * width + x)]; }
};

// A picture whose pixel at (x, fileRow) is given by the function, fileRow 0 being the first row
// stored.
TgaPicture MakePicture(int width, int height, const std::function<std::uint32_t(int x, int fileRow)>& pixel);

// A picture where every row and column differs from its neighbours and the alphas run through 0,
// 1, half, 254 and 255 among others, so that a row taken from the wrong place shows.
TgaPicture VariedPicture(int width, int height);

// Writes test.tga in the current folder: the 18-byte header (no ID, no colour map, 32 bits per
// pixel, 8 alpha bits, lower-left origin) with this image type, then the pixels. False on error.
bool WriteTestTga(const TgaPicture& picture, std::uint8_t imageType = 2);
// Writes only the 18-byte header of that type and size.
bool WriteTestTgaHeader(std::uint8_t imageType, std::uint16_t width, std::uint16_t height);
// Removes test.tga from the current folder, if it is there.
void RemoveTestTga();

}  // namespace command_test
