/*
 * Brings icons from the icon file, from DrawIcon and from a window property into plain pixel
 * arrays that can be compared word by word. From such an array it also composes the picture a
 * minimised window should show, and a last step saves the shown and expected pictures and reports
 * the first mismatch.
 */
#include "icon_pictures.h"

#include <algorithm>

#include "ico_file_reader.h"
#include "memory_bitmap.h"
#include "win/icons.h"

std::map<IconSize, IconPixels> IconFileImages()
{
    std::map<IconSize, IconPixels> images;
    // A second image of the same size would replace the first, so the map holds one entry per
    // distinct size.
    for (const IcoFileImage& image : ReadIcoFile(QUARRIN_ICON_FILE))
        images[{image.width, image.height}] = DecodeFourBitImage(image);
    return images;
}

IconPixels DrawnIntoBitmap(HICON icon, int size, std::uint32_t marker)
{
    testing_gdi::MemoryBitmap bitmap(size, -size);
    if (!bitmap.Ok())
        return {};
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // Pixels the icon leaves untouched keep the marker, which tells transparent from drawn.
    std::fill(bitmap.bits, bitmap.bits + count, marker);
    if (!DrawIcon(bitmap.dc, 0, 0, icon))
        return {};
    return IconPixels(bitmap.bits, bitmap.bits + count);
}

void ReadNetWmIcon(const std::vector<unsigned long>& data, std::map<IconSize, IconPixels>& published)
{
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        const auto width = static_cast<int>(data[at]), height = static_cast<int>(data[at + 1]);
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // A failure returns from this function at once, so the copy below stays within the data;
        // images already read remain in published.
        ASSERT_LE(at + 2 + count, data.size()) << "an image runs past the property's end";
        EXPECT_EQ(published.count({width, height}), 0u) << width << " x " << height << " is there twice";
        IconPixels& pixels = published[{width, height}];
        for (std::size_t i = 0; i < count; ++i)
            pixels.push_back(static_cast<std::uint32_t>(data[at + 2 + i]));
        at += 2 + count;
    }
    EXPECT_EQ(at, data.size());
}

testing_x11::Block MinimisedPicture(const IconPixels& icon, int iconSide, int width, int height, int iconX, int iconY,
                                    std::uint32_t face)
{
    testing_x11::Block picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int ix = x - iconX, iy = y - iconY;
            const bool inside = ix >= 0 && ix < iconSide && iy >= 0 && iy < iconSide;
            // The icon is indexed only inside its square, as ix and iy can be negative or too
            // large; with iconX = -5, x = 0 reads icon column 5.
            const std::uint32_t pixel = inside ? icon[static_cast<std::size_t>(iy * iconSide + ix)] : 0;
            picture.pixels.push_back(inside && Opaque(pixel) ? pixel & 0x00FFFFFFu : face);
        }
    return picture;
}

void ReportShownPicture(const testing_x11::Block& shown, const testing_x11::Block& expected, const std::string& stem)
{
    testing_x11::SavePng(stem + "_shown.png", shown);
    testing_x11::SavePng(stem + "_expected.png", expected);
    for (std::size_t i = 0; i < expected.pixels.size() && i < shown.pixels.size(); ++i)
        if (shown.pixels[i] != expected.pixels[i]) {
            const std::size_t across = static_cast<std::size_t>(expected.width);
            ADD_FAILURE() << std::hex << "first difference at (" << std::dec << i % across << ", " << i / across
                          << std::hex << "): shown " << shown.pixels[i] << ", expected " << expected.pixels[i]
                          << "; images in " << stem << "_*.png";
            break;
        }
    // The loop stops at the shorter array, so a short or empty read is caught here even when the
    // pixels it holds all match.
    if (shown.pixels.size() != expected.pixels.size())
        ADD_FAILURE() << "the window could not be read; images in " << stem << "_*.png";
}
