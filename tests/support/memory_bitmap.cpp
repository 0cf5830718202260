/*
 * Gives a test a bitmap whose pixels it reaches through a plain pointer while GDI draws on it
 * through a memory context; the destructor undoes the constructor's steps in reverse.
 */
#include "memory_bitmap.h"

#include <cstring>

namespace testing_gdi {

BITMAPINFO DibInfo(LONG width, LONG height, WORD bitCount, DWORD compression)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = compression;
    return info;
}

MemoryBitmap::MemoryBitmap(int w, int h) : width(w), height(h < 0 ? -h : h), bottomUp(h > 0)
{
    // Takes w and h with their signs, as the sign of the height sets the row order: h = -20 stores
    // height 20 and bottomUp false.
    const BITMAPINFO info = DibInfo(w, h);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<std::uint32_t*>(pixels);
    dc = CreateCompatibleDC(nullptr);
    if (bitmap != nullptr && dc != nullptr)
        previous = SelectObject(dc, bitmap);
}

MemoryBitmap::~MemoryBitmap()
{
    if (dc != nullptr) {
        // GDI does not delete a bitmap that is still selected into a context.
        if (previous != nullptr)
            SelectObject(dc, previous);
        DeleteDC(dc);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
}

}  // namespace testing_gdi
