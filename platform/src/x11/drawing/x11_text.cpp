/*
 * Opens one font for a family, size and dpi, measures UTF-8 text with it, and draws that text in a
 * colour. The constructor tries Xft first and turns to a server core font only when Xft gives
 * none, so at most one of the two pointers is set and the measuring methods branch on which. Text
 * drawn here goes through an XftDraw and needs the Xft font.
 */
#include "x11/drawing/x11_text.h"

#include <fontconfig/fontconfig.h>

#include "x11/connection/x11_connection.h"
#include "x11/drawing/x11_core_font.h"

namespace x11 {

Font::Font(const std::string& family, int pointSize, bool bold, double dpi)
{
    Connection& c = Open();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return;
    // Values added to a pattern keep their order, so the family asked for is preferred to the
    // fallback added next.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A fallback we install ourselves, so that the face does not depend on what else is there.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddDouble(pattern, FC_SIZE, pointSize > 0 ? pointSize : 8);
    FcPatternAddDouble(pattern, FC_DPI, dpi);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcPatternAddBool(pattern, FC_HINTING, FcTrue);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_SLIGHT);
    FcPatternAddInteger(pattern, FC_RGBA, FC_RGBA_NONE);

    FcResult result = FcResultNoMatch;
    FcPattern* matched = XftFontMatch(c.display, c.screen, pattern, &result);
    FcPatternDestroy(pattern);
    if (matched != nullptr) {
        m_font = XftFontOpenPattern(c.display, matched);  // takes the pattern when it succeeds
        if (m_font == nullptr)
            FcPatternDestroy(matched);
    }
    if (m_font == nullptr) {
        // The same size in pixels as Xft's would be, rounded.
        const double points = pointSize > 0 ? pointSize : 8;
        // Points are 1/72 inch, and adding 0.5 before the cast rounds to nearest: 10 points at 96
        // dpi give 13.33, so 13 pixels.
        m_core = OpenCoreFont(static_cast<int>(points * dpi / 72.0 + 0.5), bold);
    }
}

Font::~Font()
{
    // Closing an Xft font needs its display, so this is skipped once the connection is closed.
    if (m_font != nullptr && x11::IsOpen())
        XftFontClose(x11::Open().display, m_font);
    CloseCoreFont(m_core);
}

int Font::Ascent() const
{
    if (m_core != nullptr)
        return m_core->ascent;
    return m_font != nullptr ? m_font->ascent : 0;
}

int Font::Height() const
{
    if (m_core != nullptr)
        return m_core->ascent + m_core->descent;
    return m_font != nullptr ? m_font->ascent + m_font->descent : 0;
}

int Font::TextWidth(const std::string& utf8) const
{
    if (m_core != nullptr)
        return CoreTextWidth(m_core, utf8);
    if (m_font == nullptr || utf8.empty())
        return 0;
    XGlyphInfo extents{};
    XftTextExtentsUtf8(Open().display, m_font, reinterpret_cast<const FcChar8*>(utf8.data()),
                       static_cast<int>(utf8.size()), &extents);
    // The advance, not the width of the ink: trailing spaces count.
    return extents.xOff;
}

int Font::AverageLetterWidth() const
{
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Adding half of 52 rounds to nearest: a total of 390 gives 8, 389 gives 7.
    return (TextWidth(kLetters) + 26) / 52;
}

void DrawText(XftDraw* draw, const Font& font, unsigned long colorRef, int x, int y, const std::string& utf8)
{
    // A font that fell back to a core font has a null Raw(), so nothing is drawn for it here.
    if (draw == nullptr || font.Raw() == nullptr || utf8.empty())
        return;
    Connection& c = Open();
    XRenderColor render{};
    // Red is the low byte. Multiplying by 257 spreads 8 bits over 16, so 0xFF becomes 0xFFFF and
    // 0x80 becomes 0x8080.
    render.red = static_cast<unsigned short>((colorRef & 0xFF) * 257);
    render.green = static_cast<unsigned short>(((colorRef >> 8) & 0xFF) * 257);
    render.blue = static_cast<unsigned short>(((colorRef >> 16) & 0xFF) * 257);
    render.alpha = 0xFFFF;
    XftColor color{};
    if (!XftColorAllocValue(c.display, c.visual, c.colormap, &render, &color))
        return;
    XftDrawStringUtf8(draw, &color, font.Raw(), x, y, reinterpret_cast<const FcChar8*>(utf8.data()),
                      static_cast<int>(utf8.size()));
    XftColorFree(c.display, c.visual, c.colormap, &color);
}

XftDraw* NewXftDraw(Drawable drawable)
{
    Connection& c = Open();
    return XftDrawCreate(c.display, drawable, c.visual, c.colormap);
}

}  // namespace x11
