/*
 * Opens and closes a round of painting on a window. BeginPaint takes a new device context, reports
 * the area to repaint and clears the pending update before it sends WM_ERASEBKGND. EndPaint clears
 * the painting flag that BeginPaint set, then frees the context.
 */
#include <cstring>

#include "win/gdi.h"
#include "win/window.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/windows/window_record.h"
#include "winapi/windows/window_updates.h"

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
    // A reference, so rcPaint must be copied from it before the update is cleared below.
    const RECT& u = window->update;
    paint->rcPaint = HasUpdate(window) ? u : RECT{0, 0, window->width, window->height};
    paint->fErase = window->eraseBeforePaint ? TRUE : FALSE;
    // Painting validates: the window is not sent WM_PAINT again until something new needs it.
    window->update = RECT{0, 0, 0, 0};
    window->eraseBeforePaint = false;
    window->painting = true;
    // The handler may destroy the window, so only paint and dcHandle are used from here on.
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
