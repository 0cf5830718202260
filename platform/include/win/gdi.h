#pragma once

// Device contexts, bitmaps and blits. The screen's device context is the X display's root window:
// reads include every window shown there, and drawing lands over them.

#include "win/types.h"

using COLORREF = DWORD;
inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

#pragma pack(push, 2)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// The largest DIB section we create: 256 MiB of pixels, more than any screen needs. A bigger one
// fails like any other that cannot be had.
inline constexpr std::uint64_t kMaxDibSectionBytes = 256ull * 1024 * 1024;

// The screen's device context for no window; a window's own for a window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory device context. With no reference context it is compatible with the screen; it holds
// a 1 x 1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);

// A 32-bit BI_RGB bitmap whose pixels the program reads and writes through bits: bottom-up for a
// positive height, top-down for a negative one, rows of exactly width x 4 bytes, zero at first.
// Other formats, a size over kMaxDibSectionBytes, or no memory give a null handle.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Puts the object into the device context and returns the one it replaces, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Releases a bitmap or brush that no device context holds.
BOOL DeleteObject(HGDIOBJ object);

// Copies width x height pixels at (srcX, srcY) of source to (x, y) of destination. Parts of either
// block that lie outside its surface are not copied: a destination pixel whose source lies off the
// screen keeps its contents.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop);

HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
COLORREF GetSysColor(int index);
// A brush of a system colour; it belongs to the system and is never deleted.
HBRUSH GetSysColorBrush(int index);
