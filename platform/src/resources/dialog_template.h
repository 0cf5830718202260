#pragma once

// The extended dialog template (DLGTEMPLATEEX), the form the dialog manager builds a dialog from.
// In order: dlgVer (WORD, 1), signature (WORD, 0xFFFF), helpID, exStyle, style (DWORDs),
// cDlgItems (WORD), x, y, cx, cy (signed WORDs, dialog units), menu and windowClass (each a
// name-or-ordinal), the title (a string), and when the style has DS_SETFONT the font: pointsize,
// weight (WORDs), italic, charset (BYTEs), typeface (a string). Then cDlgItems items, each on a
// 4-byte boundary from the start of the template: helpID, exStyle, style (DWORDs), x, y, cx, cy
// (signed WORDs), id (DWORD), windowClass and title (name-or-ordinals), extraCount (WORD) and that
// many bytes of creation data. Strings are NUL-terminated UTF-16.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/name_or_ordinal.h"
#include "win/types.h"

struct DialogFont {
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    bool operator==(const DialogFont&) const = default;
};

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    DWORD id = 0;
    NameOrOrdinal windowClass;  // an ordinal for a predefined class: 0x0080 is the button
    NameOrOrdinal title;
    std::vector<std::byte> creationData;
    bool operator==(const DialogItemTemplate&) const = default;
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string title;
    std::optional<DialogFont> font;  // present exactly when the style has DS_SETFONT
    std::vector<DialogItemTemplate> items;
    bool operator==(const DialogTemplate&) const = default;
};

// The template in bytes, or nullopt when they are not a whole extended template: the old
// (non-extended) form, a wrong version, or any field, string or item missing. Bytes after the
// last item are ignored.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes);
