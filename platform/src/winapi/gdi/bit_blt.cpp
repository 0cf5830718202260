#include <algorithm>
#include <cstring>

#include "win/gdi.h"
#include "winapi/gdi/dib_memory.h"
#include "winapi/gdi/gdi_objects.h"
#include "screen/screen.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/drawing/x11_pixel_blocks.h"

namespace {

struct Block {
    int x, y, width, height;
};

// The part of a width x height block at (x, y) of the destination, taken from (srcX, srcY) of the
// source, that lies inside both surfaces; in destination coordinates.
Block ClipToBoth(int x, int y, int width, int height, SurfaceSize destination, int srcX, int srcY, SurfaceSize source)
{
    const long long dx = static_cast<long long>(x) - srcX;
    const long long dy = static_cast<long long>(y) - srcY;
    const long long left = std::max({static_cast<long long>(x), 0LL, 0LL + dx});
    const long long top = std::max({static_cast<long long>(y), 0LL, 0LL + dy});
    const long long right =
        std::min({static_cast<long long>(x) + width, static_cast<long long>(destination.width), source.width + dx});
    const long long bottom =
        std::min({static_cast<long long>(y) + height, static_cast<long long>(destination.height), source.height + dy});
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

x11::PixelRows RowsAt(const GdiObjectRecord* bitmap, int x, int y)
{
    x11::PixelRows rows{BitmapRow(bitmap, y) + x, BitmapStride(bitmap)};
    if (bitmap->memory != nullptr) {
        // Shared with the server: the pixmap over it has the bitmap's rows in memory order.
        rows.pixmap = bitmap->memory->SharedPixmap();
        rows.pixmapX = x;
        rows.pixmapY = bitmap->bottomUp ? bitmap->height - 1 - y : y;
    }
    return rows;
}

}  // namespace

BOOL BitBlt(HDC destinationHandle, int x, int y, int width, int height, HDC sourceHandle, int srcX, int srcY, DWORD rop)
{
    DcRecord* destination = LiveDc(destinationHandle);
    DcRecord* source = LiveDc(sourceHandle);
    if (destination == nullptr || source == nullptr || rop != SRCCOPY)
        return FALSE;
    if (width <= 0 || height <= 0)
        return TRUE;

    const Block block = ClipToBoth(x, y, width, height, DcSurfaceSize(destination), srcX, srcY, DcSurfaceSize(source));
    if (block.width == 0)
        return TRUE;
    const int fromX = block.x - (x - srcX);
    const int fromY = block.y - (y - srcY);

    const bool toMemory = destination->kind == DcKind::InMemory;
    const bool fromMemory = source->kind == DcKind::InMemory;
    if (toMemory && fromMemory) {
        // Within one bitmap a block moving down must copy its bottom row first, or it would read
        // rows it has already overwritten.
        const bool bottomFirst = destination->bitmap == source->bitmap && block.y > fromY;
        for (int i = 0; i < block.height; ++i) {
            const int row = bottomFirst ? block.height - 1 - i : i;
            std::memmove(BitmapRow(destination->bitmap, block.y + row) + block.x,
                         BitmapRow(source->bitmap, fromY + row) + fromX, static_cast<std::size_t>(block.width) * 4);
        }
        return TRUE;
    }
    if (toMemory) {
        const x11::PixelRows rows = RowsAt(destination->bitmap, block.x, block.y);
        if (source->kind == DcKind::OfScreen)
            return ReadScreenBlock(fromX, fromY, block.width, block.height, rows) ? TRUE : FALSE;
        return x11::ReadBlock(source->drawable, fromX, fromY, block.width, block.height, rows) ? TRUE : FALSE;
    }
    if (fromMemory) {
        const x11::PixelRows rows = RowsAt(source->bitmap, fromX, fromY);
        if (destination->kind == DcKind::OfScreen)
            return DrawScreenBlock(DcGc(destination), block.x, block.y, block.width, block.height, rows) ? TRUE : FALSE;
        return x11::WriteBlock(destination->drawable, DcGc(destination), block.x, block.y, block.width, block.height,
                               rows)
                   ? TRUE
                   : FALSE;
    }

    x11::Connection& c = x11::Open();
    x11::ErrorTrap trap(c.display);
    XCopyArea(c.display, source->drawable, destination->drawable, DcGc(destination), fromX, fromY,
              static_cast<unsigned>(block.width), static_cast<unsigned>(block.height), block.x, block.y);
    return trap.Failed() ? FALSE : TRUE;
}
