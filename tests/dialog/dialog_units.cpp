/*
 * Turns dialog units into pixels with integer arithmetic: the font is opened just to measure the
 * two base units, which the caller then passes to both conversions.
 */
#include "dialog_units.h"

#include <X11/Xft/Xft.h>

#include <cstdlib>

namespace {

constexpr char kDialogFont[] = "DejaVu Sans:size=8:dpi=96:hintstyle=hintslight:antialias=true";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int RoundedQuotient(int numerator, int divisor)
{
    const int half = divisor / 2;
    // Integer division truncates toward zero, so a negative numerator is rounded by its magnitude:
    // -42 over 4 gives -((42 + 2) / 4) = -11, where adding half directly would give -10.
    return numerator >= 0 ? (numerator + half) / divisor : -((-numerator + half) / divisor);
}

}  // namespace

BaseUnits MeasureDialogBaseUnits(Display* display)
{
    XftFont* font = XftFontOpenName(display, DefaultScreen(display), kDialogFont);
    if (font == nullptr)
        return {};
    XGlyphInfo extents{};
    XftTextExtents8(display, font, reinterpret_cast<const FcChar8*>(kLetters), 52, &extents);
    BaseUnits units{RoundedQuotient(extents.xOff, 52), font->ascent + font->descent};
    XftFontClose(display, font);
    return units;
}

int HorizontalUnitsToPixels(int units, const BaseUnits& base)
{
    return RoundedQuotient(units * base.x, 4);
}

int VerticalUnitsToPixels(int units, const BaseUnits& base)
{
    return RoundedQuotient(units * base.y, 8);
}
