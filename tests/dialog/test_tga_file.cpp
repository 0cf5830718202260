#include "test_tga_file.h"

#include <fstream>

bool WriteTestTga(std::uint8_t imageType, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::vector<char> bytes(18, 0);
    bytes[2] = static_cast<char>(imageType);
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    for (std::uint32_t pixel : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((pixel >> shift) & 0xFF));
    std::ofstream file("test.tga", std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
