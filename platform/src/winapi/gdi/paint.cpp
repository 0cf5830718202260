#include <algorithm>
#include <cstring>

#include "win/gdi.h"
#include "win/window.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/windows/window_record.h"

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || paint == nullptr)
        return nullptr;
    DcRecord* dc = NewWindowDc(window);
    if (dc == nullptr)
        return nullptr;
    dc->fromBeginPaint = true;
    const HDC dcHandle = dc->handle;

    std::memset(paint, 0, sizeof *paint);
    paint->hdc = dcHandle;
    const RECT& u = window->update;
    paint->rcPaint = u.right > u.left && u.bottom > u.top ? u : RECT{0, 0, window->width, window->height};
    paint->fErase = window->eraseBeforePaint ? TRUE : FALSE;
    // Painting validates: the window is not sent WM_PAINT again until something new needs it.
    window->update = RECT{0, 0, 0, 0};
    window->eraseBeforePaint = false;
    window->painting = true;
    if (paint->fErase && SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dcHandle), 0) != 0)
        paint->fErase = FALSE;
    return dcHandle;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return FALSE;
    if (WindowRecord* window = LiveWindow(handle))
        window->painting = false;
    DcRecord* dc = LiveDc(paint->hdc);
    if (dc == nullptr || !dc->fromBeginPaint)
        return FALSE;
    FreeDc(dc);
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    RECT r = rect != nullptr ? *rect : RECT{0, 0, window->width, window->height};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, window->width);
    r.bottom = std::min<LONG>(r.bottom, window->height);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    RECT& u = window->update;
    if (u.right <= u.left || u.bottom <= u.top) {
        u = r;
    } else {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    if (erase)
        window->eraseBeforePaint = true;
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return FALSE;
    if (window->update.right > window->update.left && window->update.bottom > window->update.top)
        SendMessageA(window->handle, WM_PAINT, 0, 0);
    return TRUE;
}
