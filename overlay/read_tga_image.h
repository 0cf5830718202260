#pragma once

#include <cstdint>
#include <memory>

#include "tga_header.h"

// The image is always this file of the current directory, read afresh on every call.
inline constexpr char kTgaFileName[] = "test.tga";

// The largest pixel block we read: 8192 x 8192 pixels of 4 bytes, more than any real screen,
// small enough that no header can make the program swap.
inline constexpr std::uint64_t kMaxTgaPixelBytes = 8192ull * 8192ull * 4ull;

enum class TgaReadResult {
    NoFile,       // the file could not be opened (missing, no permission, a socket)
    RefusedType,  // the image type is not 2, uncompressed true-colour (also: not a regular file)
    TooLarge,     // width x height x 4 is over kMaxTgaPixelBytes
    OutOfMemory,  // the pixel block could not be allocated
    Image,        // width, height and pixels are the image
};

// The pixel block comes from the framework's allocator (::operator new) and goes back to it.
struct PixelBlockDeleter {
    void operator()(std::uint8_t* block) const noexcept;
};
using PixelBlock = std::unique_ptr<std::uint8_t[], PixelBlockDeleter>;

// For Image: width x height pixels of 4 bytes (blue, green, red, alpha), rows in file order with
// no gap, the first stored row meant as the bottom row of the picture. A block of 0 bytes (width
// or height 0) is still a valid, non-null block. For every other result width and height are 0 and
// pixels is null.
struct TgaImage {
    TgaReadResult result;
    std::uint32_t width;
    std::uint32_t height;
    PixelBlock pixels;
};

// Reads kTgaFileName into header and a new pixel block. header is zero-filled and then gets the
// file's first 18 bytes (bytes a short file does not supply stay zero); a file that cannot be
// opened leaves it untouched. Only the image type is tested: pixel depth, ID length, colour map
// and image descriptor are not consulted, and the pixel data is always width x height x 4 bytes
// from offset 18. Pixel bytes the file does not supply are zero, that is fully transparent.
// Anything after the pixel data is ignored. Only a regular file is read; anything else that opens
// (a directory, a FIFO, a device) gives no bytes, so its type reads as 0 and it is refused. The
// file is closed before the call returns, whatever the result.
TgaImage ReadTgaImage(TgaHeader& header);
