#pragma once

// Dialog units in pixels, worked out by the test on its own. The dialog font is "MS Sans Serif",
// which fontconfig does not have here; the platform falls back to DejaVu Sans at 8 points and
// 96 dots per inch with slight hinting. The base units of a font are the average width of the 52
// letters A-Z and a-z, rounded, and its height, ascent plus descent. A horizontal dialog unit is a
// quarter of the first, a vertical one an eighth of the second, and a position or size in units
// becomes pixels rounded to the nearest one, halves away from zero.

#include <X11/Xlib.h>

struct BaseUnits {
    int x = 0;
    int y = 0;
};

// Measured with Xft on the display; {0, 0} when the font cannot be opened.
BaseUnits MeasureDialogBaseUnits(Display* display);

int HorizontalUnitsToPixels(int units, const BaseUnits& base);
int VerticalUnitsToPixels(int units, const BaseUnits& base);
