#pragma once

// Text through Xft and fontconfig. Sizes are pinned (points at the dots per inch the caller gives,
// never the server's own, slight hinting, antialiasing) so that a dialog has the same size on every
// machine and server of one desktop scale. Where Xft finds no font at all (none installed, or none
// that fontconfig is told of), the X server's own core fonts draw the text instead.

#include <X11/Xft/Xft.h>

#include <string>

namespace x11 {

class Font {
public:
    // The named family at that point size and dpi; fontconfig picks the nearest installed face,
    // falling back to DejaVu Sans, and without any, a core font of the server's at that size.
    // Null inside when no font at all can be opened.
    Font(const std::string& family, int pointSize, bool bold, double dpi);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsOpen() const { return m_font != nullptr || m_core != nullptr; }
    // A core font of the server's: drawn with DrawCoreText through a GC, not through Xft.
    bool IsCore() const { return m_core != nullptr; }
    int Ascent() const;
    int Height() const;  // ascent + descent: the line height the dialog units are made from
    int TextWidth(const std::string& utf8) const;
    // The average width of the 52 letters A-Z and a-z, rounded: the dialog's horizontal base unit.
    int AverageLetterWidth() const;
    XftFont* Raw() const { return m_font; }
    const XFontStruct* Core() const { return m_core; }

private:
    XftFont* m_font = nullptr;
    XFontStruct* m_core = nullptr;  // only where Xft has no font
};

// Draws UTF-8 text in an Xft font with its baseline at (x, y) in the colour (0x00BBGGRR).
void DrawText(XftDraw* draw, const Font& font, unsigned long colorRef, int x, int y, const std::string& utf8);

// An XftDraw for a window of the default visual; the caller destroys it.
XftDraw* NewXftDraw(Drawable drawable);

}  // namespace x11
