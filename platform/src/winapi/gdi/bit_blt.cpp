#include <algorithm>
#include <cstring>

#include "screen/screen.h"
#include "win/gdi.h"
#include "winapi/gdi/dib_memory.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/gdi_objects.h"
#include "x11/drawing/x11_pixel_blocks.h"

namespace {

using screen::Block;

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

screen::Rows RowsAt(const GdiObjectRecord* bitmap, int x, int y)
{
    screen::Rows rows{BitmapRow(bitmap, y) + x, BitmapStride(bitmap)};
    if (bitmap->memory != nullptr && bitmap->memory->shared != nullptr) {
        // Shared with the server: its picture there is the bitmap's rows in memory order.
        rows.shared = bitmap->memory->shared.get();
        rows.sharedWidth = bitmap->width;
        rows.sharedHeight = bitmap->height;
        rows.sharedX = x;
        rows.sharedY = bitmap->bottomUp ? bitmap->height - 1 - y : y;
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
    // The screen is reached through screen/, whatever kind of desktop it is; a window directly.
    if (toMemory) {
        const screen::Rows rows = RowsAt(destination->bitmap, block.x, block.y);
        if (source->kind == DcKind::OfScreen)
            return screen::Read({fromX, fromY, block.width, block.height}, rows) ? TRUE : FALSE;
        return x11::ReadBlock(source->drawable, fromX, fromY, block.width, block.height, rows) ? TRUE : FALSE;
    }
    if (fromMemory) {
        const screen::Rows rows = RowsAt(source->bitmap, fromX, fromY);
        if (destination->kind == DcKind::OfScreen)
            return screen::Draw(block, rows) ? TRUE : FALSE;
        return x11::WriteBlock(destination->drawable, DcGc(destination), block.x, block.y, block.width, block.height,
                               rows)
                   ? TRUE
                   : FALSE;
    }
    return x11::CopyBlock(source->drawable, destination->drawable, DcGc(destination), fromX, fromY, block.width,
                          block.height, block.x, block.y)
               ? TRUE
               : FALSE;
}
