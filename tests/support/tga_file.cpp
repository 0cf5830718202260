#include "tga_file.h"

#include <cstdio>

namespace testing_tga {

std::vector<std::uint8_t> Tga32Bytes(std::uint8_t imageType, int width, int height,
                                     const std::vector<std::uint32_t>& pixels)
{
    // Offsets from the format's description: type at 2, width at 12 and height at 14 (both
    // little-endian), bits per pixel at 16, the descriptor at 17.
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = imageType;
    bytes[12] = static_cast<std::uint8_t>(width & 0xFF);
    bytes[13] = static_cast<std::uint8_t>((width >> 8) & 0xFF);
    bytes[14] = static_cast<std::uint8_t>(height & 0xFF);
    bytes[15] = static_cast<std::uint8_t>((height >> 8) & 0xFF);
    bytes[16] = 32;
    bytes[17] = 8;
    for (std::uint32_t pixel : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>((pixel >> shift) & 0xFF));
    return bytes;
}

bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty file is written too: fwrite must not be given the null data of an empty span.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace testing_tga
