/*
 * Paints the parts that controls are made of: bevelled frames, focus rectangles, text, discs and
 * thick lines. The public functions turn a handle into its live device context and return without
 * drawing when there is none; the shapes then go to the context's drawable through its GC, while
 * text goes through the GC for a core font and through Xft otherwise. The GC keeps its settings
 * between calls, so a function that changes the line attributes puts the plain solid line back
 * before it returns.
 */
#include "winapi/dialogs/control_drawing.h"

#include <algorithm>

#include "x11/drawing/x11_colors.h"
#include "x11/connection/x11_connection.h"
#include "x11/drawing/x11_core_font.h"
#include "x11/display/x11_desktop_scale.h"
#include "x11/drawing/x11_text.h"

namespace {

void Line(DcRecord* dc, COLORREF color, int x1, int y1, int x2, int y2)
{
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    XSetForeground(c.display, gc, x11::PixelFromColor(color));
    XDrawLine(c.display, dc->drawable, gc, x1, y1, x2, y2);
}

// One frame of a rect: top and left in one colour, bottom and right in another.
void Bevel(DcRecord* dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The rect's right and bottom edges are exclusive, while X draws both ends of a line. Stopping
    // the first two lines at -2 leaves the top-right and bottom-left corners to the second colour:
    // in a rect 10 wide, the top line covers x 0 to 8 and the right line stands at x 9.
    Line(dc, topLeft, r.left, r.top, r.right - 2, r.top);
    Line(dc, topLeft, r.left, r.top, r.left, r.bottom - 2);
    Line(dc, bottomRight, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    Line(dc, bottomRight, r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

RECT Inset(const RECT& r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

XftDraw* Xft(DcRecord* dc)
{
    // The Xft draw is made at the first text and kept in the context for later calls. The result
    // is null when there is neither a kept one nor a drawable.
    if (dc->xft == nullptr && dc->drawable != 0)
        dc->xft = x11::NewXftDraw(dc->drawable);
    return dc->xft;
}

}  // namespace

void DrawButtonFrame(HDC handle, const RECT& rect, bool pressed, bool isDefault)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->drawable == 0 || rect.right - rect.left < 4 || rect.bottom - rect.top < 4)
        return;
    // Each line of the frame is as many pixels thick as one pixel grows to on the desktop.
    const int thickness = std::max(1, x11::ScaleToDesktop(1));
    RECT r = rect;
    // Each call paints one band and leaves r shrunk by its thickness, so successive bands nest
    // inwards and the order of the calls is the order from the outer edge.
    const auto band = [&](COLORREF topLeft, COLORREF bottomRight) {
        for (int i = 0; i < thickness; ++i) {
            Bevel(dc, r, topLeft, bottomRight);
            r = Inset(r, 1);
        }
    };
    const COLORREF black = RGB(0, 0, 0);
    if (isDefault)
        band(black, black);
    if (pressed) {
        band(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    band(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    band(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void DrawFocusRectangle(HDC handle, const RECT& rect)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->drawable == 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    const char dashes[] = {1, 1};
    XSetForeground(c.display, gc, x11::PixelFromColor(RGB(0, 0, 0)));
    // On-off dashes paint every other pixel and leave what lies under the gaps.
    XSetLineAttributes(c.display, gc, 0, LineOnOffDash, CapButt, JoinMiter);
    XSetDashes(c.display, gc, 0, dashes, 2);
    // XDrawRectangle covers one pixel more than the width and height it is given, hence the -1:
    // left 10 and right 30 give width 19, covering pixels 10 to 29.
    XDrawRectangle(c.display, dc->drawable, gc, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left - 1),
                   static_cast<unsigned>(rect.bottom - rect.top - 1));
    XSetLineAttributes(c.display, gc, 0, LineSolid, CapButt, JoinMiter);
}

void DrawTextAt(HDC handle, HFONT fontHandle, int x, int y, const std::string& text, COLORREF color)
{
    DcRecord* dc = LiveDc(handle);
    const FontRecord* font = LiveFont(fontHandle);
    if (dc == nullptr || font == nullptr)
        return;
    if (font->font->IsCore()) {
        if (dc->drawable != 0)
            x11::DrawCoreText(dc->drawable, DcGc(dc), font->font->Core(), x11::PixelFromColor(color), x,
                              y + font->font->Ascent(), text);
        return;
    }
    x11::DrawText(Xft(dc), *font->font, color, x, y + font->font->Ascent(), text);
}

void DrawCenteredText(HDC handle, HFONT font, const RECT& rect, const std::string& text, bool enabled)
{
    const FontRecord* record = LiveFont(font);
    if (record == nullptr)
        return;
    // Text wider than the rect overhangs both sides evenly: a width of 120 in a rect of 100 starts
    // 10 pixels left of it.
    const int x = rect.left + (rect.right - rect.left - record->font->TextWidth(text)) / 2;
    const int y = rect.top + (rect.bottom - rect.top - record->font->Height()) / 2;
    if (!enabled) {
        const int emboss = x11::ScaleToDesktop(1);
        // The light copy must go first, so that the grey text lies over it and only its lower
        // right edge shows.
        DrawTextAt(handle, font, x + emboss, y + emboss, text, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextAt(handle, font, x, y, text, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    DrawTextAt(handle, font, x, y, text, GetSysColor(COLOR_BTNTEXT));
}

void FillEllipse(HDC handle, const RECT& box, COLORREF color)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->drawable == 0)
        return;
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    XSetForeground(c.display, gc, x11::PixelFromColor(color));
    // Arc angles are in 64ths of a degree, so 360 * 64 is the full turn. The box must not be
    // inverted, because its size is cast to unsigned.
    XFillArc(c.display, dc->drawable, gc, box.left, box.top, static_cast<unsigned>(box.right - box.left),
             static_cast<unsigned>(box.bottom - box.top), 0, 360 * 64);
}

void DrawThickLine(HDC handle, int x1, int y1, int x2, int y2, int width, COLORREF color)
{
    DcRecord* dc = LiveDc(handle);
    if (dc == nullptr || dc->drawable == 0)
        return;
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    XSetForeground(c.display, gc, x11::PixelFromColor(color));
    // Round caps carry the line half its width past each end point.
    XSetLineAttributes(c.display, gc, static_cast<unsigned>(width), LineSolid, CapRound, JoinRound);
    XDrawLine(c.display, dc->drawable, gc, x1, y1, x2, y2);
    XSetLineAttributes(c.display, gc, 0, LineSolid, CapButt, JoinMiter);
}
