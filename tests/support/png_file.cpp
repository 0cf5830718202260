/*
 * Decodes a PNG in two libpng steps, the header for the size and then the pixels; the result is
 * filled in only once both have succeeded.
 */
#include "png_file.h"

#include <png.h>

#include <utility>

namespace testing_support {

PngPixels ReadPng(const std::string& path)
{
    PngPixels result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return result;
    // BGRA bytes are one little-endian 0xAARRGGBB word per pixel.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without gaps, which is what the buffer of width * height
    // words holds.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return result;
    }
    result.read = true;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels = std::move(pixels);
    return result;
}

}  // namespace testing_support
