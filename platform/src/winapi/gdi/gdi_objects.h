#pragma once

// What bitmap, brush and device-context handles point to.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "win/gdi.h"

struct DibMemory;

enum class GdiKind { Bitmap, Brush };

struct DcRecord;
struct WindowRecord;

struct GdiObjectRecord {
    HGDIOBJ handle = nullptr;
    GdiKind kind = GdiKind::Bitmap;
    bool stock = false;  // owned by the system: never freed
    // A bitmap: 32-bit pixels, rows of exactly width pixels.
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    std::uint32_t* bits = nullptr;
    DibMemory* memory = nullptr;  // what holds the bits; null for a stock bitmap
    DcRecord* selectedInto = nullptr;
    // A brush.
    COLORREF color = 0;
};

// The live object for a handle, or null.
GdiObjectRecord* LiveGdiObject(HGDIOBJ handle);
// Makes a system-owned object live for the rest of the program.
void RegisterStockObject(GdiObjectRecord* object);
// Gives a new object its handle; false when no handle is left.
bool AddGdiObject(GdiObjectRecord* object);

enum class DcKind { OfScreen, OfWindow, InMemory };

struct DcRecord {
    HDC handle = nullptr;
    DcKind kind = DcKind::InMemory;
    HWND window = nullptr;              // a window's context
    Drawable drawable = 0;              // the root window or the window's X window; 0 for memory
    GC gc = nullptr;                    // made on first drawing
    XftDraw* xft = nullptr;             // made on first text
    GdiObjectRecord* bitmap = nullptr;  // a memory context's selected bitmap
    HGDIOBJ brush = nullptr;
    bool fromBeginPaint = false;
};

// The live device context for a handle, or null.
DcRecord* LiveDc(HDC handle);

// The context's GC, made when first asked for: drawing on the screen's context includes windows.
GC DcGc(DcRecord* dc);

// Releases the X side and forgets the context.
void FreeDc(DcRecord* dc);

// A device context on a window, for BeginPaint and GetDC; null when no handle is left.
DcRecord* NewWindowDc(WindowRecord* window);

// The size of what the context draws on: the screen, the window's client area, or the bitmap.
struct SurfaceSize {
    int width;
    int height;
};
SurfaceSize DcSurfaceSize(DcRecord* dc);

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
