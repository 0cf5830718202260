/*
 * Computes pictures pixel by pixel and stores them, or a bare header, under one fixed relative
 * name, so writing and removal meet on the same file only while the current folder stays the same.
 */
#include "tga_picture.h"

#include <cstdio>

#include "tga_file.h"

namespace command_test {

namespace {

constexpr char kFileName[] = "test.tga";

}  // namespace

TgaPicture MakePicture(int width, int height, const std::function<std::uint32_t(int x, int fileRow)>& pixel)
{
    TgaPicture picture;
    picture.width = width;
    picture.height = height;
    // Widened before multiplying, so the product cannot overflow int; a negative size would turn
    // into a huge one.
    picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows outermost puts a pixel at row * width + x, the layout ShownAt indexes.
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
        // At (1, 1) the index is 4, giving alpha 128; a 3 by 3 picture already uses all nine.
        const std::uint32_t alpha =
            kAlphas[static_cast<std::size_t>(x + 3 * row) % (sizeof kAlphas / sizeof kAlphas[0])];
        return blue | (green << 8) | (red << 16) | (alpha << 24);
    });
}

bool WriteTestTga(const TgaPicture& picture, std::uint8_t imageType)
{
    return testing_tga::WriteFile(kFileName,
                                  testing_tga::Tga32Bytes(imageType, picture.width, picture.height, picture.pixels));
}

bool WriteTestTgaHeader(std::uint8_t imageType, std::uint16_t width, std::uint16_t height)
{
    return testing_tga::WriteFile(kFileName, testing_tga::Tga32Bytes(imageType, width, height));
}

void RemoveTestTga()
{
    // The result is dropped, so a missing file passes silently.
    std::remove(kFileName);
}

}  // namespace command_test
