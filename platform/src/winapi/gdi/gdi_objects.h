#pragma once

// What bitmap and brush handles point to. An object knows whether a device context holds it,
// by the context's handle, and nothing more of contexts.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "win/gdi.h"
#include "winapi/gdi/dib_memory.h"

enum class GdiKind { Bitmap, Brush };

struct GdiObjectRecord {
    HGDIOBJ handle = nullptr;
    GdiKind kind = GdiKind::Bitmap;
    bool stock = false;  // owned by the system: never freed
    // A bitmap: 32-bit pixels, rows of exactly width pixels.
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    std::uint32_t* bits = nullptr;
    std::unique_ptr<DibMemory> memory;  // what holds the bits, given back with it; null for a stock bitmap
    HDC selectedInto = nullptr;         // the memory context that holds the bitmap
    // A brush.
    COLORREF color = 0;
};

// The live object for a handle, or null.
GdiObjectRecord* LiveGdiObject(HGDIOBJ handle);
// Makes a system-owned object live for the rest of the program.
void RegisterStockObject(GdiObjectRecord* object);
// Gives a new object its handle; false when no handle is left.
bool AddGdiObject(GdiObjectRecord* object);

// A pixel's address in a bitmap, row 0 being the top of the picture.
inline std::uint32_t* BitmapRow(const GdiObjectRecord* bitmap, int row)
{
    const int stored = bitmap->bottomUp ? bitmap->height - 1 - row : row;
    return bitmap->bits + static_cast<std::ptrdiff_t>(stored) * bitmap->width;
}
// Pixels from one picture row to the next in memory.
inline std::ptrdiff_t BitmapStride(const GdiObjectRecord* bitmap)
{
    return bitmap->bottomUp ? -static_cast<std::ptrdiff_t>(bitmap->width) : bitmap->width;
}
