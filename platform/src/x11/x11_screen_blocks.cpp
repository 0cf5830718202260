/*
 * Moves rectangles of pixels between X drawables and the caller's rows of 32-bit words, blue in
 * the lowest byte. ReadBlock() and WriteBlock() each try a SharedImage first and use an ordinary
 * XImage when none can be made. Both routes convert through CopyFromImage() and CopyToImage(),
 * which copy words directly for the common BGRX layout and otherwise go pixel by pixel through the
 * visual's masks. A false result means that the X request failed or memory ran out.
 */
#include "x11/x11_screen_blocks.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"
#include "x11/x11_shared_image.h"

namespace x11 {

namespace {

// One channel between a visual's mask and 8 bits.
struct Channel {
    int shift = 0;  // of the mask's lowest bit
    int bits = 0;

    // Takes the mask as one unbroken run of ones: 0xF800 gives shift 11 and bits 5. A zero mask
    // must leave first, as the loop below would never find a set bit; its bits stay 0 and both
    // conversions then give 0.
    explicit Channel(unsigned long mask)
    {
        if (mask == 0)
            return;
        while ((mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        while ((mask & 1) != 0) {
            mask >>= 1;
            ++bits;
        }
    }

    std::uint32_t ToByte(unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
        // A channel wider than 8 bits keeps its top 8: with 10 bits, 1023 becomes 255.
        if (bits >= 8)
            return static_cast<std::uint32_t>(value >> (bits - 8));
        // Spread a short channel over the whole byte, so that full scale stays full scale.
        return static_cast<std::uint32_t>((value * 255 + ((1ul << bits) - 1) / 2) / ((1ul << bits) - 1));
    }

    unsigned long FromByte(std::uint32_t byte) const
    {
        if (bits == 0)
            return 0;
        // Short channels keep the byte's top bits: for 5 bits, 132 >> 3 is 16 again, the value
        // ToByte() spread to 132.
        const unsigned long value =
            bits >= 8 ? static_cast<unsigned long>(byte) << (bits - 8) : static_cast<unsigned long>(byte) >> (8 - bits);
        return value << shift;
    }
};

struct Channels {
    Channel red, green, blue;
    explicit Channels(const PixelFormat& f) : red(f.redMask), green(f.greenMask), blue(f.blueMask) {}
};

// The image's pixels as B, G, R, 0 rows.
void CopyFromImage(const XImage* image, int width, int height, PixelRows rows)
{
    const Connection& c = Open();
    if (c.format.isBgrx32 && image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        for (int row = 0; row < height; ++row) {
            // bytes_per_line counts bytes, so it is added to the char pointer before the cast;
            // rows.stride counts 32-bit words.
            const auto* from = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
            std::uint32_t* to = rows.top + row * rows.stride;
            for (int column = 0; column < width; ++column)
                to[column] = from[column] & 0x00FFFFFFu;  // the pad byte is not promised to be 0
        }
        return;
    }
    const Channels channels(c.format);
    for (int row = 0; row < height; ++row) {
        std::uint32_t* to = rows.top + row * rows.stride;
        for (int column = 0; column < width; ++column) {
            // XGetPixel allows for the image's own byte order and pixel size, so the masks apply
            // to the value it returns.
            const unsigned long pixel = XGetPixel(const_cast<XImage*>(image), column, row);
            to[column] =
                channels.blue.ToByte(pixel) | (channels.green.ToByte(pixel) << 8) | (channels.red.ToByte(pixel) << 16);
        }
    }
}

// B, G, R, X rows into the image, as the visual wants them.
void CopyToImage(XImage* image, int width, int height, PixelRows rows)
{
    const Connection& c = Open();
    if (c.format.isBgrx32 && image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        // Row by row, because the image's line length and the caller's stride may both differ from
        // the width.
        for (int row = 0; row < height; ++row)
            std::memcpy(image->data + row * image->bytes_per_line, rows.top + row * rows.stride,
                        static_cast<std::size_t>(width) * 4);
        return;
    }
    const Channels channels(c.format);
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* from = rows.top + row * rows.stride;
        for (int column = 0; column < width; ++column) {
            const std::uint32_t pixel = from[column];
            XPutPixel(image, column, row,
                      channels.blue.FromByte(pixel & 0xFF) | channels.green.FromByte((pixel >> 8) & 0xFF) |
                          channels.red.FromByte((pixel >> 16) & 0xFF));
        }
    }
}

}  // namespace

bool ReadBlock(Drawable drawable, int x, int y, int width, int height, PixelRows rows)
{
    // An empty block counts as done: rows is not touched and the server is not asked.
    if (width <= 0 || height <= 0)
        return true;
    // Shared memory when the server can use it: the pixels do not travel down the connection.
    if (std::unique_ptr<SharedImage> shared = SharedImage::Create(width, height)) {
        // A failed Get() ends the read; the XGetImage route is only for when no shared image could
        // be made.
        if (!shared->Get(drawable, x, y))
            return false;
        CopyFromImage(shared->Image(), width, height, rows);
        return true;
    }
    Connection& c = Open();
    XImage* image = nullptr;
    {
        ErrorTrap trap(c.display);
        image = XGetImage(c.display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          AllPlanes, ZPixmap);
        // Failed() waits for the server's answer, so an error from this request is known before
        // the image is used.
        if (trap.Failed() && image != nullptr) {
            XDestroyImage(image);
            image = nullptr;
        }
    }
    if (image == nullptr)
        return false;
    CopyFromImage(image, width, height, rows);
    XDestroyImage(image);
    return true;
}

bool WriteBlock(Drawable drawable, GC gc, int x, int y, int width, int height, PixelRows rows)
{
    if (width <= 0 || height <= 0)
        return true;
    if (std::unique_ptr<SharedImage> shared = SharedImage::Create(width, height)) {
        // The pixels must be in the segment before Put(), since the server reads them from there.
        CopyToImage(shared->Image(), width, height, rows);
        return shared->Put(drawable, gc, x, y);
    }
    Connection& c = Open();
    // Lines are padded to 32 bits, matching the pad given to XCreateImage: 5 pixels of 16 bits are
    // 80 bits, which take 12 bytes.
    const int bytesPerLine = ((width * c.format.bitsPerPixel + 31) / 32) * 4;
    // From malloc because XDestroyImage releases the data with free.
    char* data =
        static_cast<char*>(std::malloc(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height)));
    if (data == nullptr)
        return false;
    XImage* image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.format.depth), ZPixmap, 0, data,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, bytesPerLine);
    if (image == nullptr) {
        // Without an image to own it, the buffer is still ours to release.
        std::free(data);
        return false;
    }
    CopyToImage(image, width, height, rows);
    bool ok = false;
    {
        ErrorTrap trap(c.display);
        XPutImage(c.display, drawable, gc, image, 0, 0, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        // Asked while the trap is still in place, since the result must cover the put just sent.
        ok = !trap.Failed();
    }
    XDestroyImage(image);  // frees data too
    return ok;
}

}  // namespace x11
