#pragma once

// 32-bit DIB sections for tests that draw into memory or copy the screen there.

#include <cstdint>

#include "win/gdi.h"

namespace testing_gdi {

// The header of a DIB of width x height; a negative height is top-down.
BITMAPINFO DibInfo(LONG width, LONG height, WORD bitCount = 32, DWORD compression = BI_RGB);

// A 32-bit DIB section selected into a memory context, released at the end; a negative height is
// top-down. Members stay null where the platform refused them.
struct MemoryBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;  // the context's own bitmap, selected again at the end
    std::uint32_t* bits = nullptr;
    int width, height;
    bool bottomUp;

    MemoryBitmap(int w, int h);
    ~MemoryBitmap();
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    // Whether the section was made and is selected into its context.
    bool Ok() const { return bitmap != nullptr && dc != nullptr && previous != nullptr; }
    // Row 0 is the top of the picture, whichever way the rows are stored.
    std::uint32_t& At(int x, int y)
    {
        return bits[static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

}  // namespace testing_gdi
