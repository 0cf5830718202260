#pragma once

// What a font handle points to. Fonts are made by the dialog manager from dialog templates and
// handed to controls with WM_SETFONT.

#include <memory>
#include <string>

#include "win/types.h"
#include "x11/drawing/x11_text.h"

struct FontRecord {
    HFONT handle = nullptr;
    std::unique_ptr<x11::Font> font;
    int baseUnitX = 0;  // pixels per 4 horizontal dialog units
    int baseUnitY = 0;  // pixels per 8 vertical dialog units
};

// A font of that face and point size; weight 700 and above is bold. Null when no font opens.
HFONT NewFont(const std::string& face, int pointSize, int weight);
void FreeFont(HFONT font);

// A font made with NewFont, freed when its owner goes.
struct FontFreer {
    void operator()(HFONT font) const { FreeFont(font); }
};
using OwnedFont = std::unique_ptr<FontHandleTag, FontFreer>;
// The live font for a handle, or null.
FontRecord* LiveFont(HFONT font);
// The font a control uses when nobody gave it one: the dialog font's face and size.
HFONT DefaultGuiFont();
