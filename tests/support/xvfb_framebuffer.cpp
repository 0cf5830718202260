/*
 * Reads pixels straight out of an XWD screen file, with no X connection. Open checks the header
 * once and keeps the descriptor, the size, the channel shifts and the offset of the first pixel;
 * Read then works out where each row lies from those alone. No pixels are cached, so two Reads of
 * one block can differ. Rows are fetched with pread, which leaves the file position alone, so Read
 * changes nothing in the object.
 */
#include "xvfb_framebuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace testing_x11 {

namespace {

// The XWD header's fields, in file order.
enum Field {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColorCount,
    // The five fields after kColorCount are not used and have no names, but they count here
    // because Open reads the header whole.
    kFieldCount = 25
};

constexpr std::uint32_t kXwdVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kLsbFirst = 0;
constexpr std::uint32_t kTrueColor = 4;
constexpr long kColorEntryBytes = 12;

// Gives the shift that brings a channel down to the low byte: 0x00FF0000 gives 16. A mask that is
// not one whole aligned byte, such as 0xF800, gives -1, which Open refuses.
int ShiftOfByteMask(std::uint32_t mask)
{
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xFFu << shift)
            return shift;
    return -1;
}

}  // namespace

std::unique_ptr<XvfbFramebuffer> XvfbFramebuffer::Open(const std::string& path, std::string& why)
{
    // Owned from the start, so each early return below closes the descriptor through the
    // destructor.
    std::unique_ptr<XvfbFramebuffer> framebuffer(new XvfbFramebuffer);
    framebuffer->m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (framebuffer->m_fd < 0) {
        why = "cannot open " + path;
        return nullptr;
    }
    unsigned char bytes[kFieldCount * 4];
    if (pread(framebuffer->m_fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        why = path + " is shorter than an XWD header";
        return nullptr;
    }
    std::uint32_t field[kFieldCount];
    // Assembled byte by byte, so the host's byte order does not matter: 00 00 04 00 is 1024.
    for (int i = 0; i < kFieldCount; ++i)
        field[i] = (std::uint32_t{bytes[4 * i]} << 24) | (std::uint32_t{bytes[4 * i + 1]} << 16) |
                   (std::uint32_t{bytes[4 * i + 2]} << 8) | std::uint32_t{bytes[4 * i + 3]};
    framebuffer->m_redShift = ShiftOfByteMask(field[kRedMask]);
    framebuffer->m_greenShift = ShiftOfByteMask(field[kGreenMask]);
    framebuffer->m_blueShift = ShiftOfByteMask(field[kBlueMask]);
    if (field[kFileVersion] != kXwdVersion || field[kPixmapFormat] != kZPixmap || field[kBitsPerPixel] != 32 ||
        field[kByteOrder] != kLsbFirst || field[kVisualClass] != kTrueColor || framebuffer->m_redShift < 0 ||
        framebuffer->m_greenShift < 0 || framebuffer->m_blueShift < 0 ||
        field[kBytesPerLine] < field[kPixmapWidth] * 4) {
        why = path + " does not hold 32-bit TrueColor pixels with a byte per channel";
        return nullptr;
    }
    framebuffer->m_width = static_cast<int>(field[kPixmapWidth]);
    framebuffer->m_height = static_cast<int>(field[kPixmapHeight]);
    framebuffer->m_bytesPerLine = static_cast<long>(field[kBytesPerLine]);
    // The header size includes the window name, so the colour table starts right there: a size of
    // 160 with 256 colours puts the pixels at 160 + 12 * 256 = 3232.
    framebuffer->m_pixelsAt = static_cast<long>(field[kHeaderSize]) + kColorEntryBytes * field[kColorCount];
    return framebuffer;
}

XvfbFramebuffer::~XvfbFramebuffer()
{
    if (m_fd >= 0)
        close(m_fd);
}

Block XvfbFramebuffer::Read(int x, int y, int width, int height) const
{
    Block block;
    // A block that reaches even one pixel outside the screen comes back empty; it is not cut to
    // fit.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width || y + height > m_height)
        return block;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    block.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int line = 0; line < height; ++line) {
        const long at = m_pixelsAt + (y + line) * m_bytesPerLine + x * 4L;
        // A short read discards the rows already gathered, so a caller gets the whole block or an
        // empty one.
        if (pread(m_fd, row.data(), row.size(), at) != static_cast<ssize_t>(row.size()))
            return Block{};
        for (int column = 0; column < width; ++column) {
            const unsigned char* p = &row[static_cast<std::size_t>(column) * 4];
            const std::uint32_t pixel = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                        (std::uint32_t{p[3]} << 24);
            // The file's fourth byte is dropped and the top byte left 0, so blocks can be compared
            // as plain numbers.
            block.pixels.push_back(((pixel >> m_blueShift) & 0xFF) | (((pixel >> m_greenShift) & 0xFF) << 8) |
                                   (((pixel >> m_redShift) & 0xFF) << 16));
        }
    }
    block.width = width;
    block.height = height;
    return block;
}

}  // namespace testing_x11
