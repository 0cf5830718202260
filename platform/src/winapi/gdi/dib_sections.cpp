// DIB sections: bitmaps whose pixels the program reads and writes itself, in memory the X server
// can share (dib_memory.h).

#include <cstdint>
#include <memory>
#include <utility>

#include "win/gdi.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/dib_memory.h"
#include "winapi/gdi/gdi_objects.h"

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    // Nulled before any check, so a caller sees null after every failure.
    if (bits != nullptr)
        *bits = nullptr;
    if (dc != nullptr && LiveDc(dc) == nullptr)
        return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Negative heights are allowed and mean top-down rows; INT32_MIN is refused because negating
    // it would overflow.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN)
        return nullptr;

    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    // Both sides are below 2^31, so the product stays under 2^64 and cannot wrap before the limit
    // is checked; 1920 x 1080 gives 8294400 bytes.
    const std::uint64_t bytes = width * height * 4;
    if (bytes > kMaxDibSectionBytes)
        return nullptr;
    std::unique_ptr<DibMemory> memory = TakeDibMemory(static_cast<int>(width), static_cast<int>(height));
    if (memory == nullptr)
        return nullptr;
    // Kept because the move below empties memory, while the record and the caller still need the
    // address.
    std::uint32_t* const pixels = memory->bits;

    // The record, and with it the memory, is ours until the object table takes it.
    auto bitmap = std::make_unique<GdiObjectRecord>();
    bitmap->kind = GdiKind::Bitmap;
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    bitmap->bottomUp = header.biHeight > 0;
    bitmap->bits = pixels;
    bitmap->memory = std::move(memory);
    // On failure the unique_ptr frees the record and its DibMemory; only after success does
    // release() leave it to the table, for DeleteObject to free.
    if (!AddGdiObject(bitmap.get()))
        return nullptr;
    if (bits != nullptr)
        *bits = pixels;
    return bitmap.release()->handle;
}
