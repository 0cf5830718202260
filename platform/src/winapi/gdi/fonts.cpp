#include "winapi/gdi/font_record.h"

#include "x11/display/x11_desktop_scale.h"
#include "winapi/handle_table.h"

namespace {

HandleTable<FontRecord, HFONT, HandleKind::Fonts> g_fonts;

}  // namespace

HFONT NewFont(const std::string& face, int pointSize, int weight)
{
    const bool bold = weight >= 700;
    const double dpi = x11::DesktopDpi();
    auto font = std::make_unique<x11::Font>(face, pointSize, bold, dpi);
    if (!font->IsOpen())
        return nullptr;
    int baseUnitX = font->AverageLetterWidth(), baseUnitY = font->Height();
    if (dpi != x11::kReferenceDpi) {
        // The base units are the same font's at the reference dpi, scaled: a dialog then grows
        // exactly with the desktop, and the larger text sits in it as at 96 dpi. Measured on the scaled
        // font they would follow its rounding instead (DejaVu Sans 8 pt averages 6.6 pixels a letter
        // at 96 dpi, rounded up to 7, and 13.3 at 192 dpi, rounded down to 13): a 200 % dialog
        // 7 % narrower than twice the 100 % one.
        const x11::Font reference(face, pointSize, bold, x11::kReferenceDpi);
        if (!reference.IsOpen())
            return nullptr;
        baseUnitX = x11::ScaleToDesktop(reference.AverageLetterWidth());
        baseUnitY = x11::ScaleToDesktop(reference.Height());
    }
    auto record = std::make_unique<FontRecord>();
    record->baseUnitX = baseUnitX;
    record->baseUnitY = baseUnitY;
    record->font = std::move(font);
    record->handle = g_fonts.Add(record.get());
    if (record->handle == nullptr)
        return nullptr;
    return record.release()->handle;  // the table's now; FreeFont frees it
}

void FreeFont(HFONT font)
{
    FontRecord* record = g_fonts.Find(font);
    if (record == nullptr)
        return;
    g_fonts.Remove(font);
    delete record;
}

FontRecord* LiveFont(HFONT font)
{
    return g_fonts.Find(font);
}

HFONT DefaultGuiFont()
{
    static HFONT font = NewFont("MS Sans Serif", 8, 400);
    return font;
}
