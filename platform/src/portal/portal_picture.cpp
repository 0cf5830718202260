#include "portal/portal_picture.h"

#include <png.h>

#include <algorithm>
#include <new>

namespace portal {

namespace {

// Desktops scale an output by at most 4 (GNOME's largest; KDE's is 3), and picture every output at
// the largest scale among them: a picture more than 4 times the layout's width or height shows no
// desktop of this display.
constexpr std::uint64_t kLargestScale = 4;
// A whole desktop of two 8K outputs is 66 million pixels; nothing a desktop sends is larger.
constexpr std::uint64_t kMostPixels = 80ull * 1000 * 1000;
constexpr std::size_t kMostBytes = 256u * 1024 * 1024;
// A PNG stores at most 8 bytes a pixel (16-bit RGBA) and a byte a row, and deflate adds little
// to what it cannot compress; the rest is room for the chunks a desktop adds (text, colour
// profiles).
constexpr std::uint64_t kMostBytesPerPixel = 9;
constexpr std::uint64_t kRoomForChunks = 16u * 1024 * 1024;

}  // namespace

PictureBound BoundFor(const x11::ScreenArea& layout)
{
    PictureBound bound;
    const std::uint64_t width = static_cast<std::uint64_t>(std::max(layout.width, 1)) * kLargestScale;
    const std::uint64_t height = static_cast<std::uint64_t>(std::max(layout.height, 1)) * kLargestScale;
    bound.width = static_cast<int>(std::min<std::uint64_t>(width, PNG_USER_WIDTH_MAX));
    bound.height = static_cast<int>(std::min<std::uint64_t>(height, PNG_USER_HEIGHT_MAX));
    bound.pixels = std::min(static_cast<std::uint64_t>(bound.width) * bound.height, kMostPixels);
    bound.bytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(bound.pixels * kMostBytesPerPixel + kRoomForChunks, kMostBytes));
    return bound;
}

Decoded DecodePortalPicture(const std::vector<unsigned char>& bytes, const PictureBound& bound, Picture& picture)
{
    if (bytes.empty())
        return Decoded::Unreadable;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return Decoded::Unreadable;
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return Decoded::Unreadable;
    }
    if (image.width > static_cast<png_uint_32>(bound.width) || image.height > static_cast<png_uint_32>(bound.height) ||
        static_cast<std::uint64_t>(image.width) * image.height > bound.pixels) {
        png_image_free(&image);
        return Decoded::TooLarge;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return Decoded::Unreadable;
    }
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return Decoded::Unreadable;
    }
    // B, G, R, A bytes; a desktop is opaque, and the fourth byte of our pixels is 0.
    for (std::uint32_t& pixel : pixels)
        pixel &= 0x00ffffffu;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return Decoded::Read;
}

}  // namespace portal
