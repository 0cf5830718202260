/*
 * Measures and draws UTF-8 text with fonts held by the X server. Both paths decode the text to
 * code points, then encode these as one or two bytes a character, as the font's row range demands,
 * before handing them to Xlib. OpenCoreFont supplies the font and CloseCoreFont gives it back.
 * Without a font, measuring gives 0 and drawing does nothing.
 */
#include "x11/drawing/x11_core_font.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

namespace {

constexpr std::uint32_t kUnknown = '?';

// The code points of UTF-8 text; a byte that starts no valid sequence is one unknown character.
std::vector<std::uint32_t> CodePoints(const std::string& utf8)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the sequence's length; 0 marks a continuation byte or
        // another byte that cannot lead.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        std::uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is checked against the end of the text first, so the loop below cannot read
        // past it.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(valid ? point : kUnknown);
        // After a bad sequence only one byte is skipped, so that a good character behind it is
        // kept: E2 82 41 gives "?", "?", "A".
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return points;
}

bool TwoByte(const XFontStruct* font)
{
    // A font indexed by single bytes has 0 for both row bounds.
    return font->min_byte1 != 0 || font->max_byte1 != 0;
}

std::vector<XChar2b> TwoByteText(const std::vector<std::uint32_t>& points)
{
    std::vector<XChar2b> text;
    for (std::uint32_t point : points) {
        // XChar2b has room for 16 bits, so code points above 0xFFFF become "?".
        const std::uint32_t shown = point <= 0xFFFF ? point : kUnknown;
        // The high byte, which selects the font's row, goes first: U+20AC is 0x20, 0xAC.
        text.push_back(XChar2b{static_cast<unsigned char>(shown >> 8), static_cast<unsigned char>(shown & 0xFF)});
    }
    return text;
}

std::string OneByteText(const std::vector<std::uint32_t>& points)
{
    std::string text;
    for (std::uint32_t point : points)
        text += static_cast<char>(point <= 0xFF ? point : kUnknown);
    return text;
}

// Xlib takes a text's length as an int.
int Count(std::size_t size)
{
    // Capped, since a larger size could turn negative in the cast.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

XFontStruct* OpenCoreFont(int pixelSize, bool bold)
{
    Connection& c = Open();
    // The clamp also keeps a minus sign out of the name, where "-" separates the fields.
    const std::string size = std::to_string(std::clamp(pixelSize, 1, 999));
    const std::string weight = bold ? "bold" : "medium";
    // Sans-serif in Unicode, then in Latin-1; any proportional face; then the font every server has.
    const std::string names[] = {
        "-*-helvetica-" + weight + "-r-normal--" + size + "-*-*-*-p-*-iso10646-1",
        "-*-helvetica-" + weight + "-r-normal--" + size + "-*-*-*-p-*-iso8859-1",
        "-*-*-" + weight + "-r-normal--" + size + "-*-*-*-p-*-iso10646-1",
        "-*-*-" + weight + "-r-normal--" + size + "-*-*-*-p-*-iso8859-1",
        "fixed",
    };
    for (const std::string& name : names) {
        // A new trap for each name, so that an error from one attempt does not count against the
        // next.
        ErrorTrap trap(c.display);
        XFontStruct* font = XLoadQueryFont(c.display, name.c_str());
        if (font != nullptr && !trap.Failed())
            return font;
        // A font that came with an error is released before the next name is tried.
        if (font != nullptr)
            XFreeFont(c.display, font);
    }
    return nullptr;
}

void CloseCoreFont(XFontStruct* font)
{
    if (font != nullptr && IsOpen())
        XFreeFont(Open().display, font);
}

int CoreTextWidth(const XFontStruct* font, const std::string& utf8)
{
    if (font == nullptr || utf8.empty())
        return 0;
    const std::vector<std::uint32_t> points = CodePoints(utf8);
    auto* writable = const_cast<XFontStruct*>(font);  // Xlib only reads it
    // The same choice as in DrawCoreText, so that the width is that of the characters drawn.
    if (TwoByte(font)) {
        const std::vector<XChar2b> text = TwoByteText(points);
        return XTextWidth16(writable, text.data(), Count(text.size()));
    }
    const std::string text = OneByteText(points);
    return XTextWidth(writable, text.data(), Count(text.size()));
}

void DrawCoreText(Drawable drawable, GC gc, const XFontStruct* font, unsigned long pixel, int x, int y,
                  const std::string& utf8)
{
    if (drawable == 0 || gc == nullptr || font == nullptr || utf8.empty())
        return;
    Connection& c = Open();
    XSetFont(c.display, gc, font->fid);
    // The foreground, like the font, stays set in gc after the call.
    XSetForeground(c.display, gc, pixel);
    const std::vector<std::uint32_t> points = CodePoints(utf8);
    if (TwoByte(font)) {
        const std::vector<XChar2b> text = TwoByteText(points);
        XDrawString16(c.display, drawable, gc, x, y, text.data(), Count(text.size()));
    } else {
        const std::string text = OneByteText(points);
        XDrawString(c.display, drawable, gc, x, y, text.data(), Count(text.size()));
    }
}

}  // namespace x11
