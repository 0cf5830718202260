/*
 * Makes and frees fonts whose handle is the record's own address, which FreeFont deletes.
 */
#include "winapi/font_record.h"

HFONT NewFont(const std::string& face, int pointSize, int weight)
{
    auto font = std::make_unique<x11::Font>(face, pointSize, weight >= 700);
    if (!font->IsOpen())
        return nullptr;
    auto* record = new FontRecord;
    // The base units are read before the move below empties font.
    record->baseUnitX = font->AverageLetterWidth();
    record->baseUnitY = font->Height();
    record->font = std::move(font);
    return record;
}

void FreeFont(HFONT font)
{
    delete font;
}

HFONT DefaultGuiFont()
{
    static HFONT font = NewFont("MS Sans Serif", 8, 400);
    return font;
}
