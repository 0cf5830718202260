#pragma once

// test.tga files as the graphical tests write them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_tga {

// An uncompressed 32-bit TGA: the 18-byte header (the image type given, no ID, no colour map,
// 32 bits per pixel, 8 alpha bits, lower-left origin), then the pixels as B, G, R, A words
// (0xAARRGGBB), rows in file order, the first one meant as the bottom of the picture. With no
// pixels, the header alone.
std::vector<std::uint8_t> Tga32Bytes(std::uint8_t imageType, int width, int height,
                                     const std::vector<std::uint32_t>& pixels = {});

// Writes the bytes to the file, replacing what it held; false when it cannot, errno then saying
// why. Needs no test framework: the TGA reader's fuzz target writes its inputs with it too.
bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace testing_tga
