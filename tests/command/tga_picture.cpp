#include "tga_picture.h"

#include <cstdio>

namespace command_test {

namespace {

constexpr char kFileName[] = "test.tga";

std::vector<std::uint8_t> Header(std::uint8_t imageType, std::uint16_t width, std::uint16_t height)
{
    // Offsets from the format's description: type at 2, width at 12, height at 14 (little-endian),
    // bits per pixel at 16, descriptor at 17.
    std::vector<std::uint8_t> header(18, 0);
    header[2] = imageType;
    header[12] = static_cast<std::uint8_t>(width & 0xFF);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xFF);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 8;
    return header;
}

bool WriteFile(const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(kFileName, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

TgaPicture MakePicture(int width, int height, const std::function<std::uint32_t(int x, int fileRow)>& pixel)
{
    TgaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(pixel(x, row));
    return picture;
}

TgaPicture VariedPicture(int width, int height)
{
    static constexpr std::uint32_t kAlphas[] = {0, 1, 64, 127, 128, 200, 254, 255, 37};
    return MakePicture(width, height, [](int x, int row) {
        const std::uint32_t blue = static_cast<std::uint32_t>(x * 29 + row * 7) & 0xFF;
        const std::uint32_t green = static_cast<std::uint32_t>(x * 3 + row * 41 + 90) & 0xFF;
        const std::uint32_t red = static_cast<std::uint32_t>((x ^ (row * 5)) + 17) & 0xFF;
        const std::uint32_t alpha = kAlphas[static_cast<std::size_t>(x + 3 * row) % (sizeof kAlphas / sizeof kAlphas[0])];
        return blue | (green << 8) | (red << 16) | (alpha << 24);
    });
}

bool WriteTestTga(const TgaPicture& picture, std::uint8_t imageType)
{
    std::vector<std::uint8_t> bytes =
        Header(imageType, static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height));
    for (const std::uint32_t pixel : picture.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>((pixel >> shift) & 0xFF));
    return WriteFile(bytes);
}

bool WriteTestTgaHeader(std::uint8_t imageType, std::uint16_t width, std::uint16_t height)
{
    return WriteFile(Header(imageType, width, height));
}

void RemoveTestTga()
{
    std::remove(kFileName);
}

}  // namespace command_test
