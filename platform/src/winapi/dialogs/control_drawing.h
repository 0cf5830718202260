#pragma once

// The few drawing operations that the predefined controls and the message box paint with, on a
// window's device context.

#include <string>

#include "win/gdi.h"
#include "winapi/gdi/font_record.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/gdi_objects.h"

// A raised push-button frame filling rect; sunken when pressed. The default button has a black
// line round it.
void DrawButtonFrame(HDC dc, const RECT& rect, bool pressed, bool isDefault);
// The dotted focus rectangle.
void DrawFocusRectangle(HDC dc, const RECT& rect);
// Text centred in rect; grey and embossed when disabled.
void DrawCenteredText(HDC dc, HFONT font, const RECT& rect, const std::string& text, bool enabled);
// Text with its top-left corner at (x, y), in the colour.
void DrawTextAt(HDC dc, HFONT font, int x, int y, const std::string& text, COLORREF color);
// A filled disc of the colour, inside the box.
void FillEllipse(HDC dc, const RECT& box, COLORREF color);
// A thick line in the colour.
void DrawThickLine(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF color);
