// Icon images of every supported depth, built by hand, 3 x 2 pixels so that every row needs
// padding. Each expectation is written out pixel by pixel, top row first.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/icon_resource.h"

namespace {

void PutLittle(std::vector<std::byte>& out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    }
}

struct DepthCase {
    const char* what;
    int bits;
    std::uint32_t coloursUsed;
    std::vector<std::uint32_t> palette;    // 0xRRGGBB, written blue, green, red, 0
    std::vector<std::uint8_t> colourRows;  // bottom row first, each padded to 4 bytes
    std::vector<std::uint8_t> maskRows;    // the same
    std::vector<std::uint32_t> expected;   // top row first
};

// BITMAPINFOHEADER of a 3 x 2 icon (height doubled), its palette and bits.
std::vector<std::byte> Image(const DepthCase& c)
{
    std::vector<std::byte> out;
    PutLittle(out, 40, 4);
    PutLittle(out, 3, 4);
    PutLittle(out, 2 * 2, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, static_cast<std::uint32_t>(c.bits), 2);
    for (std::uint32_t field : {0u, 0u, 0u, 0u, c.coloursUsed, 0u}) {
        PutLittle(out, field, 4);
    }
    for (std::uint32_t rgb : c.palette) {
        PutLittle(out, rgb, 4);  // 0x00RRGGBB little-endian is blue, green, red, 0
    }
    for (std::uint8_t b : c.colourRows) {
        out.push_back(std::byte{b});
    }
    for (std::uint8_t b : c.maskRows) {
        out.push_back(std::byte{b});
    }
    return out;
}

TEST(IconImageDepths, DecodeToTheDrawnPixels)
{
    const DepthCase cases[] = {
        {"1 bit, full palette",
         1,
         0,
         {0x000000, 0xFFFFFF},
         // bottom: white black white; top: black white white
         {0xA0, 0, 0, 0, 0x60, 0, 0, 0},
         // bottom middle transparent
         {0x40, 0, 0, 0, 0x00, 0, 0, 0},
         {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF}},
        {"4 bits, 4 colours used",
         4,
         4,
         {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
         // bottom: red green blue; top: blue black red
         {0x12, 0x30, 0, 0, 0x30, 0x10, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0xFF0000FF, 0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"8 bits, 3 colours used",
         8,
         3,
         {0xFF0000, 0x00FF00, 0x0000FF},
         // bottom: red green blue; top: blue blue green
         {0, 1, 2, 0, 2, 2, 1, 0},
         // top left transparent: its colour stays, its alpha is 0
         {0x00, 0, 0, 0, 0x80, 0, 0, 0},
         {0x000000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"24 bits",
         24,
         0,
         {},
         {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0,
          0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0, 0},
         {0x40, 0, 0, 0, 0x00, 0, 0, 0},
         {0xFFAABBCC, 0xFFDDEEFF, 0xFF010203, 0xFF112233, 0x00445566, 0xFF778899}},
        {"32 bits with alpha: the mask is not consulted",
         32,
         0,
         {},
         {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0x00, 0x99, 0x88, 0x77, 0xFF,
          0xCC, 0xBB, 0xAA, 0x40, 0xFF, 0xEE, 0xDD, 0x40, 0x03, 0x02, 0x01, 0x40},
         {0xE0, 0, 0, 0, 0xE0, 0, 0, 0},
         {0x40AABBCC, 0x40DDEEFF, 0x40010203, 0x80112233, 0x00445566, 0xFF778899}},
        {"32 bits, all alpha 0: the mask decides",
         32,
         0,
         {},
         {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0x99, 0x88, 0x77, 0,
          0xCC, 0xBB, 0xAA, 0, 0xFF, 0xEE, 0xDD, 0, 0x03, 0x02, 0x01, 0},
         {0x00, 0, 0, 0, 0x40, 0, 0, 0},
         {0xFFAABBCC, 0x00DDEEFF, 0xFF010203, 0xFF112233, 0xFF445566, 0xFF778899}},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = ParseIconImage(Image(c));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->argb, c.expected);
    }
}

}  // namespace
