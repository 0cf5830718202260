#include "winapi/gdi/device_contexts.h"

#include <X11/Xft/Xft.h>

#include <memory>

#include "screen/screen.h"
#include "win/gdi.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/handle_table.h"
#include "winapi/messages/message_pump.h"
#include "winapi/messages/wait_stop.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"

namespace {

HandleTable<DcRecord, HDC, HandleKind::DeviceContexts> g_dcs;

// The 1 x 1 bitmap a new memory context holds, as the window API's stock bitmap.
GdiObjectRecord* StockBitmap()
{
    static std::uint32_t pixel = 0;
    static GdiObjectRecord bitmap = [] {
        GdiObjectRecord object;
        object.kind = GdiKind::Bitmap;
        object.width = 1;
        object.height = 1;
        object.bits = &pixel;
        return object;
    }();
    if (!bitmap.stock)
        RegisterStockObject(&bitmap);
    return &bitmap;
}

DcRecord* NewDc(DcKind kind)
{
    auto dc = std::make_unique<DcRecord>();
    dc->kind = kind;
    dc->handle = g_dcs.Add(dc.get());
    if (dc->handle == nullptr)
        return nullptr;
    return dc.release();  // the table's now; FreeDc frees it
}

// The screen is set up with the screen's first context: while a read of it waits for the desktop
// (which may be asking the user), the program's windows keep painting, the input that comes is
// kept for after the wait, and input that cancels the running dialog ends the wait.
void SetUpScreen()
{
    static const bool setUp = [] {
        screen::SetUp({ServeWhileBusy, WaitShouldStop});
        return true;
    }();
    static_cast<void>(setUp);
}

}  // namespace

DcRecord* LiveDc(HDC handle)
{
    return g_dcs.Find(handle);
}

GC DcGc(DcRecord* dc)
{
    if (dc->gc != nullptr || dc->drawable == 0)
        return dc->gc;
    x11::Connection& c = x11::Open();
    XGCValues values{};
    values.graphics_exposures = False;
    // On the screen's context, drawing lands over whatever windows are there, and reads see them.
    values.subwindow_mode = dc->kind == DcKind::OfScreen ? IncludeInferiors : ClipByChildren;
    dc->gc = XCreateGC(c.display, dc->drawable, GCGraphicsExposures | GCSubwindowMode, &values);
    return dc->gc;
}

void FreeDc(DcRecord* dc)
{
    if (x11::IsOpen()) {
        x11::Connection& c = x11::Open();
        if (dc->xft != nullptr)
            XftDrawDestroy(dc->xft);
        if (dc->gc != nullptr)
            XFreeGC(c.display, dc->gc);
    }
    if (dc->bitmap != nullptr && dc->bitmap->selectedInto == dc->handle)
        dc->bitmap->selectedInto = nullptr;
    g_dcs.Remove(dc->handle);
    delete dc;
}

DcRecord* NewWindowDc(WindowRecord* window)
{
    DcRecord* dc = NewDc(DcKind::OfWindow);
    if (dc == nullptr)
        return nullptr;
    dc->window = window->handle;
    dc->drawable = window->xwindow;
    return dc;
}

SurfaceSize DcSurfaceSize(DcRecord* dc)
{
    switch (dc->kind) {
    case DcKind::OfScreen: {
        x11::Connection& c = x11::Open();
        return {c.width, c.height};
    }
    case DcKind::OfWindow: {
        WindowRecord* window = LiveWindow(dc->window);
        return window != nullptr ? SurfaceSize{window->width, window->height} : SurfaceSize{0, 0};
    }
    case DcKind::InMemory: return {dc->bitmap->width, dc->bitmap->height};
    }
    return {0, 0};
}

HDC GetDC(HWND handle)
{
    if (handle == nullptr) {
        SetUpScreen();
        DcRecord* dc = NewDc(DcKind::OfScreen);
        if (dc == nullptr)
            return nullptr;
        dc->drawable = x11::Open().root;
        return dc->handle;
    }
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return nullptr;
    DcRecord* dc = NewWindowDc(window);
    return dc != nullptr ? dc->handle : nullptr;
}

int ReleaseDC(HWND window, HDC handle)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->kind == DcKind::InMemory || dc->fromBeginPaint || dc->window != window)
        return 0;
    FreeDc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC reference)
{
    if (reference != nullptr && LiveDc(reference) == nullptr)
        return nullptr;
    x11::Open();  // a context compatible with the screen needs to know the screen
    DcRecord* dc = NewDc(DcKind::InMemory);
    if (dc == nullptr)
        return nullptr;
    dc->bitmap = StockBitmap();
    return dc->handle;
}

BOOL DeleteDC(HDC handle)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->fromBeginPaint)
        return FALSE;
    // The selected bitmap is not the context's to delete; it only stops being selected.
    FreeDc(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle)
{
    DcRecord* dc = LiveDc(handle);
    GdiObjectRecord* object = LiveGdiObject(objectHandle);
    if (dc == nullptr || object == nullptr)
        return nullptr;
    if (object->kind == GdiKind::Brush) {
        HGDIOBJ previous = dc->brush != nullptr ? dc->brush : GetSysColorBrush(COLOR_WINDOW);
        dc->brush = object->handle;
        return previous;
    }
    // A bitmap goes only into a memory context, and into one context at a time.
    if (dc->kind != DcKind::InMemory)
        return nullptr;
    if (!object->stock && object->selectedInto != nullptr && object->selectedInto != dc->handle)
        return nullptr;
    GdiObjectRecord* previous = dc->bitmap;
    if (previous != nullptr && previous->selectedInto == dc->handle)
        previous->selectedInto = nullptr;
    dc->bitmap = object;
    if (!object->stock)
        object->selectedInto = dc->handle;
    return previous != nullptr ? previous->handle : nullptr;
}
