/*
 * Fills a rectangle with a brush's colour, clipped to the context's surface: row by row in a
 * memory bitmap, otherwise through an X request.
 */
#include <algorithm>

#include "win/gdi.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/gdi_objects.h"
#include "x11/drawing/x11_colors.h"
#include "x11/connection/x11_connection.h"

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    DcRecord* dc = LiveDc(handle);
    GdiObjectRecord* brush = LiveGdiObject(brushHandle);
    if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != GdiKind::Brush)
        return 0;
    const SurfaceSize size = DcSurfaceSize(dc);
    const int left = std::max<LONG>(rect->left, 0), top = std::max<LONG>(rect->top, 0);
    const int right = std::min<LONG>(rect->right, size.width), bottom = std::min<LONG>(rect->bottom, size.height);
    // Nothing left after clipping still counts as success; past here width and height are
    // positive, so the unsigned casts below hold.
    if (right <= left || bottom <= top)
        return 1;

    if (dc->kind == DcKind::InMemory) {
        const COLORREF c = brush->color;
        // RGB(212, 208, 200) is 0x00C8D0D4 as a COLORREF and becomes 0x00D4D0C8 here.
        const std::uint32_t pixel = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);  // B, G, R, 0
        for (int row = top; row < bottom; ++row)
            std::fill(BitmapRow(dc->bitmap, row) + left, BitmapRow(dc->bitmap, row) + right, pixel);
        return 1;
    }
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    // The GC is reused between calls, so its colour is set each time.
    XSetForeground(c.display, gc, x11::PixelFromColor(brush->color));
    XFillRectangle(c.display, dc->drawable, gc, left, top, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(bottom - top));
    return 1;
}
