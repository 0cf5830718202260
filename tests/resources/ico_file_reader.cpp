/*
 * Reads an .ico file into its raw images and turns a 4-bit image into ARGB pixels. ReadIcoFile
 * walks the directory and copies out the bytes each entry points to; DecodeFourBitImage works on
 * one such copy and takes the size from the image's own header, not from the directory. Both
 * assemble their numbers with Little and answer input they refuse with an empty vector.
 */
#include "ico_file_reader.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace {

// Starts at the last byte and shifts down to the first, so the bytes 0x20 0x01 give 0x0120.
// Reading past the end throws, through at().
std::uint32_t Little(const std::vector<std::uint8_t>& b, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | b.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

}  // namespace

std::vector<IcoFileImage> ReadIcoFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves this empty, and the size check below refuses it.
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // ICONDIR: reserved 0, type 1, count; then 16-byte ICONDIRENTRYs.
    if (file.size() < 6 || Little(file, 0, 2) != 0 || Little(file, 2, 2) != 1) {
        return {};
    }
    const std::size_t count = Little(file, 4, 2);
    if (file.size() < 6 + 16 * count) {
        return {};
    }
    std::vector<IcoFileImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        IcoFileImage image;
        // One byte cannot hold 256, so the directory stores it as 0.
        image.width = file[entry] == 0 ? 256 : file[entry];
        image.height = file[entry + 1] == 0 ? 256 : file[entry + 1];
        image.colourCount = file[entry + 2];
        image.bitCount = static_cast<int>(Little(file, entry + 6, 2));
        const std::size_t size = Little(file, entry + 8, 4);
        const std::size_t offset = Little(file, entry + 12, 4);
        // Subtracting avoids a sum that could wrap. One bad entry discards the images already
        // read.
        if (offset > file.size() || size > file.size() - offset) {
            return {};
        }
        image.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
                           file.begin() + static_cast<std::ptrdiff_t>(offset + size));
        images.push_back(std::move(image));
    }
    return images;
}

std::vector<std::uint32_t> DecodeFourBitImage(const IcoFileImage& image)
{
    const std::vector<std::uint8_t>& b = image.bytes;
    if (b.size() < 40 || Little(b, 14, 2) != 4) {
        return {};
    }
    const std::size_t headerSize = Little(b, 0, 4);
    const auto width = static_cast<std::size_t>(Little(b, 4, 4));
    // The stored height counts colour and mask rows together: 64 means 32 pixels.
    const auto height = static_cast<std::size_t>(Little(b, 8, 4)) / 2;
    if (width % 8 != 0) {
        return {};  // rows of whole bytes in both the colour bits and the mask, no odd ends
    }
    const std::size_t palette = headerSize;           // 16 entries of blue, green, red, 0
    const std::size_t colourBits = palette + 16 * 4;  // two pixels a byte, left one high
    // Rows are padded to 4 bytes: a width of 16 takes 8 bytes here, and 2 padded to 4 in the mask.
    const std::size_t colourRow = (width / 2 + 3) / 4 * 4;
    const std::size_t maskBits = colourBits + colourRow * height;  // eight pixels a byte
    const std::size_t maskRow = (width / 8 + 3) / 4 * 4;
    if (b.size() < maskBits + maskRow * height) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t row = height - 1 - y;  // the file stores the bottom row first
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t pair = b[colourBits + row * colourRow + x / 2];
            const std::size_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            const std::size_t quad = palette + index * 4;
            const std::uint32_t rgb = (std::uint32_t{b[quad + 2]} << 16) | (std::uint32_t{b[quad + 1]} << 8) | b[quad];
            // The leftmost pixel is the highest bit: x = 9 reads byte 1, shifted by 6.
            const bool transparent = (b[maskBits + row * maskRow + x / 8] >> (7 - x % 8)) & 1;
            pixels.push_back(transparent ? rgb : 0xFF000000u | rgb);
        }
    }
    return pixels;
}
