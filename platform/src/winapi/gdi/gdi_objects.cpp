/*
 * Gives bitmaps and brushes their handles, looks them up and deletes them, and serves the system
 * colours and their brushes. A created object stays live from a successful AddGdiObject until
 * DeleteObject frees it; stock objects have static storage and are only registered.
 */
#include <cstdlib>
#include <memory>

#include "win/gdi.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/handle_table.h"

namespace {

HandleTable<GdiObjectRecord, HGDIOBJ, HandleKind::GdiObjects> g_objects;

struct SystemColor {
    int index;
    COLORREF color;
};

// A classic light-grey three-dimensional scheme.
constexpr SystemColor kSystemColors[] = {
    {COLOR_WINDOW, RGB(255, 255, 255)},  {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_BTNFACE, RGB(212, 208, 200)}, {COLOR_BTNSHADOW, RGB(128, 128, 128)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},       {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(64, 64, 64)}, {COLOR_3DLIGHT, RGB(212, 208, 200)},
};

}  // namespace

GdiObjectRecord* LiveGdiObject(HGDIOBJ handle)
{
    return g_objects.Find(handle);
}

bool AddGdiObject(GdiObjectRecord* object)
{
    // On failure the object stays the caller's to free.
    object->handle = g_objects.Add(object);
    return object->handle != nullptr;
}

void RegisterStockObject(GdiObjectRecord* object)
{
    object->stock = true;
    AddGdiObject(object);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    GdiObjectRecord* object = LiveGdiObject(handle);
    if (object == nullptr)
        return FALSE;
    // Reported as deleted but left alone, as its memory did not come from new.
    if (object->stock)
        return TRUE;
    if (object->selectedInto != nullptr)  // still in a device context: it must come out first
        return FALSE;
    g_objects.Remove(object->handle);
    delete object;
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<GdiObjectRecord>();
    brush->kind = GdiKind::Brush;
    // Drops the top byte, leaving only the three colour bytes.
    brush->color = color & 0x00FFFFFF;
    if (!AddGdiObject(brush.get()))
        return nullptr;
    return brush.release()->handle;
}

COLORREF GetSysColor(int index)
{
    for (const SystemColor& entry : kSystemColors)
        if (entry.index == index)
            return entry.color;
    // An unlisted index reads as black here, whereas GetSysColorBrush returns null for it.
    return RGB(0, 0, 0);
}

HBRUSH GetSysColorBrush(int index)
{
    // Static, because the table still refers to these records after the call returns.
    static GdiObjectRecord brushes[sizeof(kSystemColors) / sizeof(kSystemColors[0])];
    for (std::size_t i = 0; i < sizeof(kSystemColors) / sizeof(kSystemColors[0]); ++i) {
        if (kSystemColors[i].index == index) {
            // Made on first request; stock then marks the slot as done, so later calls return the
            // same handle.
            if (!brushes[i].stock) {
                brushes[i].kind = GdiKind::Brush;
                brushes[i].color = kSystemColors[i].color;
                RegisterStockObject(&brushes[i]);
            }
            return brushes[i].handle;
        }
    }
    return nullptr;
}
