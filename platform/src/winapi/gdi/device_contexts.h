#pragma once

// What device-context handles point to: the screen's context, a window's, or a memory context
// holding a bitmap.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include "win/gdi.h"
#include "winapi/gdi/gdi_objects.h"

struct WindowRecord;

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
