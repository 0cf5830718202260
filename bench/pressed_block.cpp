/*
 * Prepares a picture for a screen block and detects when its blend has reached the screen. The
 * constructor saves the block's pixels, derives the picture from them and works out what the two
 * edge columns must show afterwards. Restore puts the saved pixels back, and WaitUntilBlended then
 * polls the edge columns against those expected values. Call Restore before each further press, or
 * the columns may still match from the last one. Everything but Ok() and destruction needs the
 * first read to have succeeded.
 */
#include "pressed_block.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "scalar_blend.h"
#include "now_ns.h"

namespace bench_x11 {

namespace {

std::uint32_t PixelOf(XImage* image, int x, int y)
{
    // The top byte carries no colour, so it is dropped to keep it out of comparisons.
    return static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu;
}

}  // namespace

PressedBlock::PressedBlock(Display* display, int x, int y, int width, int height)
    : m_display(display), m_x(x), m_y(y), m_width(width), m_height(height)
{
    const Window root = DefaultRootWindow(display);
    m_before =
        XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (m_before == nullptr)
        return;
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    m_gc = XCreateGC(display, root, GCSubwindowMode | GCGraphicsExposures, &values);

    // Mixed alpha, as a real overlay has: a quarter transparent in runs, a quarter opaque, the rest
    // between. The first and last columns are opaque, in a colour half the scale away from what
    // the screen shows there, so that every pixel of theirs changes.
    std::mt19937 random(20261222);
    m_picture.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const std::size_t i =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
            std::uint32_t pixel = static_cast<std::uint32_t>(random()) & 0x00FFFFFFu;
            std::uint32_t a = 255;
            if (column == 0 || column == width - 1) {
                // The XOR moves each channel by exactly 128 and the OR then adds at most 1: 0x20
                // becomes 0xA1, and 0x80 becomes 0x01. Each channel thus ends at least 127 away
                // from what was shown.
                pixel = ((PixelOf(m_before, column, row) ^ 0x808080u) | 0x010101u) & 0x00FFFFFFu;
            } else {
                // Runs of 64 count through the whole picture, not per row: i = 300 gives run 4,
                // and 4 % 4 = 0 makes it transparent.
                const std::size_t run = i / 64;
                a = run % 4 == 0 ? 0u : run % 4 == 1 ? 255u : 1u + static_cast<std::uint32_t>(random() % 254);
            }
            m_picture[i] = pixel | (a << 24);
        }
    for (int column : {0, width - 1}) {
        std::vector<std::uint32_t> source(static_cast<std::size_t>(height)), shown(static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row) {
            source[static_cast<std::size_t>(row)] =
                m_picture[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(column)];
            shown[static_cast<std::size_t>(row)] = PixelOf(m_before, column, row);
        }
        // The column was gathered into packed arrays so it can be blended as an image one pixel
        // wide. The result replaces shown, whose top bytes are then cleared to match what PixelOf
        // returns.
        BlendPixelsScalar(1, 1, height, shown.data(), reinterpret_cast<const std::uint8_t*>(source.data()));
        for (std::uint32_t& pixel : shown)
            pixel &= 0x00FFFFFFu;
        (column == 0 ? m_firstColumn : m_lastColumn) = shown;
    }
}

PressedBlock::~PressedBlock()
{
    if (m_gc != nullptr)
        XFreeGC(m_display, m_gc);
    if (m_before != nullptr)
        XDestroyImage(m_before);
}

std::vector<std::uint32_t> PressedBlock::FilePixels() const
{
    std::vector<std::uint32_t> file(m_picture.size());
    const auto width = static_cast<std::size_t>(m_width);
    // With a height of 3, row 0 is copied to row 2 and row 1 stays in place.
    for (int row = 0; row < m_height; ++row)
        std::copy_n(m_picture.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * width), width,
                    file.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m_height - 1 - row) * width));
    return file;
}

void PressedBlock::Restore() const
{
    XPutImage(m_display, DefaultRootWindow(m_display), m_gc, m_before, 0, 0, m_x, m_y, static_cast<unsigned>(m_width),
              static_cast<unsigned>(m_height));
    XSync(m_display, False);
}

bool PressedBlock::ColumnShows(int column, const std::vector<std::uint32_t>& expected) const
{
    // Only a strip one pixel wide is fetched, which keeps each poll small; its pixels are
    // therefore read at x = 0.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), m_x + column, m_y, 1,
                              static_cast<unsigned>(m_height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool shows = true;
    for (int row = 0; row < m_height && shows; ++row)
        shows = PixelOf(image, 0, row) == expected[static_cast<std::size_t>(row)];
    XDestroyImage(image);
    return shows;
}

bool PressedBlock::Blended() const
{
    // While the last column is still undrawn, the short circuit saves the second fetch.
    return ColumnShows(m_width - 1, m_lastColumn) && ColumnShows(0, m_firstColumn);
}

std::int64_t PressedBlock::WaitUntilBlended(int boundMs) const
{
    // Widened before multiplying, since 30000 ms is 30000000000 ns, too large for an int. The
    // deadline is tested between looks, so a look begun just before it can still succeed after it.
    const std::int64_t deadline = NowNs() + std::int64_t{boundMs} * 1000000;
    while (NowNs() < deadline)
        if (Blended())
            return NowNs();
    return -1;
}

}  // namespace bench_x11
