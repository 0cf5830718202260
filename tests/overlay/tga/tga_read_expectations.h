#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "read_tga_image.h"

// Names the result in failure messages.
void PrintTo(TgaReadResult result, std::ostream* out);

// The header holds the file's first 18 bytes, those a shorter file lacks being zero.
void ExpectHeaderIsFileStart(const TgaHeader& header, const std::vector<std::uint8_t>& file);

// Every byte of the header is still fill.
void ExpectHeaderUntouched(const TgaHeader& header, std::uint8_t fill);

// image is an Image of width x height whose block of width x height x 4 bytes holds the file's
// bytes from offset 18 for as far as the file goes, and zero after that.
void ExpectImageOfFileData(const TgaImage& image, std::uint32_t width, std::uint32_t height,
                           const std::vector<std::uint8_t>& file);

// image is no image: no size, no block.
void ExpectNoImage(const TgaImage& image);
