#pragma once

// Text in a font of the X server's own (a core font), for a machine where Xft finds no font file
// at all. Every X server has one: Xvfb and Xorg build in "fixed". The text is UTF-8; a character
// the font's encoding cannot hold is drawn as "?". A font with two-byte characters is taken to be
// ISO 10646 (Unicode), one with single bytes ISO 8859-1, as X's own fonts are.

#include <X11/Xlib.h>

#include <string>

namespace x11 {

// The server's nearest sans-serif font at that pixel size and weight, or any proportional one of
// that size, or "fixed"; null when the server can open none of them.
XFontStruct* OpenCoreFont(int pixelSize, bool bold);
void CloseCoreFont(XFontStruct* font);

int CoreTextWidth(const XFontStruct* font, const std::string& utf8);

// Draws the text with its baseline at (x, y) in the pixel through gc, whose font it sets.
void DrawCoreText(Drawable drawable, GC gc, const XFontStruct* font, unsigned long pixel, int x, int y,
                  const std::string& utf8);

}  // namespace x11
