#pragma once

// The scalar types, handles and small records of the window and graphics API that the system is
// written against. Sizes follow the API's public documentation: BYTE 8, WORD 16, DWORD, LONG, UINT
// and BOOL 32 bits; the message parameters and results are pointer-sized.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using CHAR = char;
using WCHAR = char16_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Handles are opaque values: only the platform knows what they name. Each is typed as a pointer to
// a tag of its own that is never defined, so that a window cannot be passed where a device context
// belongs.
struct WindowHandleTag;
struct DcHandleTag;
struct GdiObjectHandleTag;
struct IconHandleTag;
struct ModuleHandleTag;
struct ResourceHandleTag;
struct MenuHandleTag;
struct FontHandleTag;

using HWND = WindowHandleTag*;
using HDC = DcHandleTag*;
using HGDIOBJ = GdiObjectHandleTag*;
using HICON = IconHandleTag*;
using HINSTANCE = ModuleHandleTag*;
using HRSRC = ResourceHandleTag*;
using HMENU = MenuHandleTag*;
using HFONT = FontHandleTag*;

// A bitmap is a graphics object: SelectObject and DeleteObject take it as one.
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
// A cursor is an icon with a hot spot; the system hands its icon back as the drag cursor.
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGLOBAL = void*;
using HANDLE = void*;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

inline constexpr WORD LOWORD(UINT_PTR value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
inline constexpr WORD HIWORD(UINT_PTR value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
