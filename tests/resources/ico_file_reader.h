#pragma once

// The test's own reader of .ico files, written from the file format and nothing else, to check the
// program's decoded icons against. It reads only what the application icon uses: 4-bit images.

#include <cstdint>
#include <string>
#include <vector>

struct IcoFileImage {
    // From the file's directory entry.
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int bitCount = 0;
    // The image as the file stores it: header, palette, colour bits, mask.
    std::vector<std::uint8_t> bytes;
};

// The images of the file in directory order; empty if the file cannot be read or is not an icon
// file whose directory fits in it.
std::vector<IcoFileImage> ReadIcoFile(const std::string& path);

// Pixels of a 4-bit image, top row first, 0xAARRGGBB: the palette colour, alpha 0xFF, or alpha 0
// where the mask bit is set. Empty if the image is not a 4-bit one, its width is not a multiple
// of 8, or it is short.
std::vector<std::uint32_t> DecodeFourBitImage(const IcoFileImage& image);
