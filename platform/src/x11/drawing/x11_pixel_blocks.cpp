#include "x11/drawing/x11_pixel_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/drawing/x11_shared_image.h"

namespace x11 {

namespace {

// One channel between a visual's mask and 8 bits.
struct Channel {
    int shift = 0;  // of the mask's lowest bit
    int bits = 0;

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
        if (bits >= 8)
            return static_cast<std::uint32_t>(value >> (bits - 8));
        // Spread a short channel over the whole byte, so that full scale stays full scale.
        return static_cast<std::uint32_t>((value * 255 + ((1ul << bits) - 1) / 2) / ((1ul << bits) - 1));
    }

    unsigned long FromByte(std::uint32_t byte) const
    {
        if (bits == 0)
            return 0;
        const unsigned long value =
            bits >= 8 ? static_cast<unsigned long>(byte) << (bits - 8) : static_cast<unsigned long>(byte) >> (8 - bits);
        return value << shift;
    }
};

struct Channels {
    Channel red, green, blue;
    explicit Channels(const PixelFormat& f) : red(f.redMask), green(f.greenMask), blue(f.blueMask) {}
};

// Rows copied from an image at a time, when the pixels travel down the connection: each read's
// reply is held whole, twice over (by the connection and by the image), so a block of any size is
// read in strips of a bounded size, a sixteenth of the block or at most 512 KiB, and never needs
// another block's worth of memory.
int StripRows(int width, int height, int bitsPerPixel)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) / 8 + 4;
    const std::size_t whole = rowBytes * static_cast<std::size_t>(height);
    const std::size_t strip = std::min<std::size_t>(std::size_t{512} << 10, whole / 16);
    return static_cast<int>(std::clamp<std::size_t>(strip / rowBytes, 1, static_cast<std::size_t>(height)));
}

// Whether memory of that size can be had now: the reply of the next read needs it, and the
// connection cannot survive a reply it has no room for, so we ask before sending.
bool MemoryAvailable(std::size_t bytes)
{
    void* probe = std::malloc(bytes);
    std::free(probe);
    return probe != nullptr;
}

// Rows of an image as B, G, R, X rows: row by row from image row 0 on.
void CopyFromImage(const XImage* image, int width, int height, screen::Rows rows)
{
    const Connection& c = Open();
    if (c.format.isBgrx32 && image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        for (int row = 0; row < height; ++row) {
            const auto* __restrict from = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
            std::uint32_t* __restrict to = rows.top + row * rows.stride;
            for (int column = 0; column < width; ++column)
                to[column] = from[column] & 0x00FFFFFFu;  // the pad byte is not promised to be 0
        }
        return;
    }
    const Channels channels(c.format);
    for (int row = 0; row < height; ++row) {
        std::uint32_t* to = rows.top + row * rows.stride;
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(const_cast<XImage*>(image), column, row);
            to[column] =
                channels.blue.ToByte(pixel) | (channels.green.ToByte(pixel) << 8) | (channels.red.ToByte(pixel) << 16);
        }
    }
}

// B, G, R, X rows into the image, as the visual wants them.
void CopyToImage(XImage* image, int width, int height, screen::Rows rows)
{
    const Connection& c = Open();
    if (c.format.isBgrx32 && image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        for (int row = 0; row < height; ++row)
            std::memcpy(image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line,
                        rows.top + row * rows.stride, static_cast<std::size_t>(width) * 4);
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

// Below this many pixels a block goes down the connection as fast as a shared segment is set up.
bool WorthSharing(int width, int height)
{
    return static_cast<long long>(width) * height >= 16 * 1024;
}

screen::Rows Advanced(screen::Rows rows, int by)
{
    rows.top += by * rows.stride;
    rows.sharedY += rows.stride < 0 ? -by : by;
    return rows;
}

// The server's pixmap over the rows' shared memory, whose rows are the segment's picture rows in
// memory order; 0 when they are not shared, or the server cannot have one.
Pixmap SharedPixmapOf(const screen::Rows& rows)
{
    return rows.shared != nullptr ? rows.shared->PixmapOf(rows.sharedWidth, rows.sharedHeight) : 0;
}

// One copy request per row in the server when the rows run bottom-up in memory (a DIB section),
// one for the whole block when they run top-down; requests that need no reply, sent together.
void CopyRows(Drawable from, Drawable to, GC gc, int fromX, int fromY, int toX, int toY, int width, int height,
              bool flipped)
{
    Display* display = Open().display;
    if (!flipped) {
        XCopyArea(display, from, to, gc, fromX, fromY, static_cast<unsigned>(width), static_cast<unsigned>(height), toX,
                  toY);
        return;
    }
    for (int row = 0; row < height; ++row)
        XCopyArea(display, from, to, gc, fromX, fromY + row, static_cast<unsigned>(width), 1, toX, toY - row);
}

bool ReadIntoSharedPixmap(Drawable drawable, Pixmap pixmap, int x, int y, int width, int height, screen::Rows rows)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    // From the root the copy must include the windows on it.
    CopyRows(drawable, pixmap, RootGc(), x, y, rows.sharedX, rows.sharedY, width, height, rows.stride < 0);
    // The pages of a new segment are made on both sides at its first read: ours while the server
    // makes its own in the copies.
    XFlush(c.display);
    rows.shared->MakePages();
    // A copy from a drawable that cannot be read (a window not shown, a root the server does not
    // let clients read) gives no error; a one-pixel read of the same place does, and is the round
    // trip that waits for the copies, and brings the server's answer to the segment's attach and
    // pixmap when they went out just before.
    XImage* probe = XGetImage(c.display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (probe != nullptr)
        XDestroyImage(probe);
    return !trap.Failed() && probe != nullptr && !rows.shared->Refused();
}

bool WriteFromSharedPixmap(Drawable drawable, Pixmap pixmap, GC gc, int x, int y, int width, int height,
                           screen::Rows rows)
{
    Connection& c = Open();
    rows.shared->MakePages();  // the caller's writes have made most of them
    ErrorTrap trap(c.display);
    if (rows.stride < 0) {
        for (int row = 0; row < height; ++row)
            XCopyArea(c.display, pixmap, drawable, gc, rows.sharedX, rows.sharedY - row, static_cast<unsigned>(width),
                      1, x, y + row);
    } else {
        XCopyArea(c.display, pixmap, drawable, gc, rows.sharedX, rows.sharedY, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), x, y);
    }
    // The memory must not change before the server has read it: Failed() waits for that.
    return !trap.Failed();
}

// An image over pixels that are someone else's (a reply's), in the server's own layout, to read
// them through Xlib's conversions; the data is not the image's to free.
struct BorrowedImage {
    XImage* image;
    BorrowedImage(const Connection& c, char* data, int width, int height, int depth)
        : image(XCreateImage(c.display, c.visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0))
    {}
    ~BorrowedImage()
    {
        if (image != nullptr) {
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    BorrowedImage(const BorrowedImage&) = delete;
    BorrowedImage& operator=(const BorrowedImage&) = delete;
};

// Every strip's request goes out before the first reply is waited for: one round trip for the
// block, however many strips. The replies come in order, each copied into the rows and freed as
// it comes, so that no more than a strip's reply is held at a time.
bool ReadPlain(Drawable drawable, int x, int y, int width, int height, screen::Rows rows)
{
    Connection& c = Open();
    const int strip = StripRows(width, height, c.format.bitsPerPixel);
    const std::size_t replyBytes =
        static_cast<std::size_t>((width * c.format.bitsPerPixel + 31) / 32 * 4) * static_cast<std::size_t>(strip);
    if (!MemoryAvailable(2 * replyBytes + 4096))
        return false;
    std::vector<xcb_get_image_cookie_t> strips;
    strips.reserve(static_cast<std::size_t>((height + strip - 1) / strip));
    for (int done = 0; done < height; done += strip)
        strips.push_back(xcb_get_image(c.xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(drawable),
                                       static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + done),
                                       static_cast<std::uint16_t>(width),
                                       static_cast<std::uint16_t>(std::min(strip, height - done)), ~0u));
    bool ok = true;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (!ok) {
            xcb_discard_reply(c.xcb, strips[i].sequence);
            continue;
        }
        const int done = static_cast<int>(i) * strip;
        const int count = std::min(strip, height - done);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(c.xcb, strips[i], nullptr);
        const std::size_t needed =
            static_cast<std::size_t>((width * c.format.bitsPerPixel + 31) / 32 * 4) * static_cast<std::size_t>(count);
        if (reply == nullptr || static_cast<std::size_t>(xcb_get_image_data_length(reply)) < needed) {
            ok = false;
        } else {
            const BorrowedImage pixels(c, reinterpret_cast<char*>(xcb_get_image_data(reply)), width, count,
                                       reply->depth);
            if (pixels.image == nullptr)
                ok = false;
            else
                CopyFromImage(pixels.image, width, count, Advanced(rows, done));
        }
        std::free(reply);
    }
    return ok;
}

bool WritePlain(Drawable drawable, GC gc, int x, int y, int width, int height, screen::Rows rows)
{
    Connection& c = Open();
    const bool direct = c.format.isBgrx32 && ImageByteOrder(c.display) == LSBFirst;
    // Pixels that need no conversion go out straight from their rows, one request a row; others
    // are converted a strip at a time.
    const int strip = direct ? 1 : StripRows(width, height, c.format.bitsPerPixel);
    const int bytesPerLine = ((width * c.format.bitsPerPixel + 31) / 32) * 4;
    char* buffer = nullptr;
    if (!direct) {
        buffer =
            static_cast<char*>(std::malloc(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(strip)));
        if (buffer == nullptr)
            return false;
    }
    XImage* image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.format.depth), ZPixmap, 0, buffer,
                                 static_cast<unsigned>(width), static_cast<unsigned>(strip), 32, bytesPerLine);
    if (image == nullptr) {
        std::free(buffer);
        return false;
    }
    bool ok = false;
    {
        ErrorTrap trap(c.display);
        for (int done = 0; done < height; done += strip) {
            const int count = std::min(strip, height - done);
            const screen::Rows at = Advanced(rows, done);
            if (direct)
                image->data = reinterpret_cast<char*>(at.top);
            else
                CopyToImage(image, width, count, at);
            XPutImage(c.display, drawable, gc, image, 0, 0, x, y + done, static_cast<unsigned>(width),
                      static_cast<unsigned>(count));
        }
        ok = !trap.Failed();
    }
    image->data = buffer;
    XDestroyImage(image);  // frees the buffer too
    return ok;
}

}  // namespace

// A read or draw through shared memory that failed because the server refused the memory is made
// again without it (the refusal is kept: later blocks go without at once); any other failure is
// the block's.
bool ReadBlock(Drawable drawable, int x, int y, int width, int height, screen::Rows rows)
{
    if (width <= 0 || height <= 0)
        return true;
    if (const Pixmap pixmap = SharedPixmapOf(rows); pixmap != 0) {
        if (ReadIntoSharedPixmap(drawable, pixmap, x, y, width, height, rows))
            return true;
        if (!rows.shared->Refused())
            return false;
    } else if (std::unique_ptr<SharedImage> shared =
                   WorthSharing(width, height) ? SharedImage::Create(width, height) : nullptr) {
        // Shared memory when the server can use it: the pixels do not travel down the connection.
        if (shared->Get(drawable, x, y)) {
            CopyFromImage(shared->Image(), width, height, rows);
            return true;
        }
        if (!shared->Refused())
            return false;
    }
    return ReadPlain(drawable, x, y, width, height, rows);
}

bool WriteBlock(Drawable drawable, GC gc, int x, int y, int width, int height, screen::Rows rows)
{
    if (width <= 0 || height <= 0)
        return true;
    if (const Pixmap pixmap = SharedPixmapOf(rows); pixmap != 0) {
        if (WriteFromSharedPixmap(drawable, pixmap, gc, x, y, width, height, rows))
            return true;
        if (!rows.shared->Refused())
            return false;
    } else if (std::unique_ptr<SharedImage> shared =
                   WorthSharing(width, height) ? SharedImage::Create(width, height) : nullptr) {
        CopyToImage(shared->Image(), width, height, rows);
        if (shared->Put(drawable, gc, x, y))
            return true;
        if (!shared->Refused())
            return false;
    }
    return WritePlain(drawable, gc, x, y, width, height, rows);
}

bool CopyBlock(Drawable from, Drawable to, GC gc, int fromX, int fromY, int width, int height, int toX, int toY)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    XCopyArea(c.display, from, to, gc, fromX, fromY, static_cast<unsigned>(width), static_cast<unsigned>(height), toX,
              toY);
    return !trap.Failed();
}

GC RootGc()
{
    static GC gc = [] {
        Connection& c = Open();
        XGCValues values{};
        values.graphics_exposures = False;
        values.subwindow_mode = IncludeInferiors;
        return XCreateGC(c.display, c.root, GCGraphicsExposures | GCSubwindowMode, &values);
    }();
    return gc;
}

}  // namespace x11
