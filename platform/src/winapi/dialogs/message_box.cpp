/*
 * Shows a message box by building a one-button dialog template in memory and running it through
 * RunModalDialog. The text and icon are not controls: the dialog procedure paints them from a Box
 * on MessageBoxA's stack, which stays valid because the call returns only after the run.
 * WM_INITDIALOG stores the pointer to it in DWLP_USER for later messages. Sizing waits until the
 * dialog exists, since the text is measured in the dialog's font, and happens just before it is
 * shown.
 */
#include "win/message_box.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/window.h"
#include "winapi/dialogs/control_drawing.h"
#include "winapi/dialogs/dialog_manager.h"
#include "winapi/dialogs/dialog_procedure.h"
#include "winapi/gdi/font_record.h"
#include "x11/display/x11_desktop_scale.h"

namespace {

// Layout in pixels of a 96-dpi screen; Px scales them to the desktop.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMinWidth = 180;

int Px(int referencePixels)
{
    return x11::ScaleToDesktop(referencePixels);
}

struct Box {
    std::vector<std::string> lines;
    bool errorIcon = false;
    HWND owner = nullptr;
};

// Splits at newlines. A final newline adds no line: "a\n" gives one line, "a\n\nb" three. Empty
// text still gives one empty line, so the layout keeps a line's height for it.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        lines.push_back("");
    return lines;
}

HFONT BoxFont(HWND dialog)
{
    DialogState* state = DialogStateOf(LiveWindow(dialog));
    return state != nullptr ? state->font.handle : DefaultGuiFont();
}

// Painting and layout both take the text's left edge from here, so the measured width fits what is
// drawn: 12 without an icon, 12 + 32 + 12 = 56 with one, before scaling.
int TextLeft(const Box& box)
{
    return Px(box.errorIcon ? kMargin + kIconSize + kGap : kMargin);
}

void PaintBox(HWND dialog, const Box& box)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    if (dc == nullptr)
        return;
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (box.errorIcon) {
        // The error sign: a red disc with a white cross.
        const int near = Px(kMargin + 10), far = Px(kMargin + 21), stroke = Px(3);
        // Before scaling, the disc spans 12 to 44 and the cross 22 to 33 on both axes.
        const RECT disc{Px(kMargin), Px(kMargin), Px(kMargin + kIconSize), Px(kMargin + kIconSize)};
        FillEllipse(dc, disc, RGB(200, 0, 0));
        DrawThickLine(dc, near, near, far, far, stroke, RGB(255, 255, 255));
        DrawThickLine(dc, far, near, near, far, stroke, RGB(255, 255, 255));
    }
    HFONT font = BoxFont(dialog);
    if (const FontRecord* record = LiveFont(font)) {
        const int lineHeight = record->font->Height();
        const int textHeight = lineHeight * static_cast<int>(box.lines.size());
        // Text shorter than the icon is centred on the icon's height, and taller text starts at
        // the margin. At 96 dpi with 15-pixel lines, one line starts at 12 + (32 - 15) / 2 = 20;
        // three lines, 45 high, start at 12.
        int y = Px(kMargin) + std::max(0, (Px(kIconSize) - textHeight) / 2);
        for (const std::string& line : box.lines) {
            DrawTextAt(dc, font, TextLeft(box), y, line, GetSysColor(COLOR_WINDOWTEXT));
            y += lineHeight;
        }
    }
    EndPaint(dialog, &paint);
}

// Sizes the box to its text, puts the OK button at the bottom in the middle, and centres the box
// over its owner (or the screen).
void LayOut(HWND dialog, const Box& box)
{
    // Without a live font both stay 0, and the box falls back to its minimum width.
    int textWidth = 0, textHeight = 0;
    if (const FontRecord* font = LiveFont(BoxFont(dialog))) {
        for (const std::string& line : box.lines)
            textWidth = std::max(textWidth, font->font->TextWidth(line));
        textHeight = font->font->Height() * static_cast<int>(box.lines.size());
    }
    const int contentHeight = std::max(box.errorIcon ? Px(kIconSize) : 0, textHeight);
    // At 96 dpi, text 200 wide beside an icon gives 56 + 200 + 12 = 268. One 15-pixel line with
    // the icon gives a height of 12 + 32 + 12 + 23 + 12 = 91.
    const int width = std::max(Px(kMinWidth), TextLeft(box) + textWidth + Px(kMargin));
    const int height = Px(kMargin) + contentHeight + Px(kGap) + Px(kButtonHeight) + Px(kMargin);

    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (box.owner != nullptr)
        GetWindowRect(box.owner, &around);
    // Clamping keeps the left and top edges on the screen when the box is larger than its owner. A
    // 268-wide box over a 100-wide owner at 10 would start at 10 - 84 = -74, and starts at 0
    // instead.
    const int x = std::max<LONG>(0, around.left + (around.right - around.left - width) / 2);
    const int y = std::max<LONG>(0, around.top + (around.bottom - around.top - height) / 2);
    MoveWindow(dialog, x, y, width, height, FALSE);
    if (HWND ok = GetDlgItem(dialog, IDOK))
        MoveWindow(ok, (width - Px(kButtonWidth)) / 2, height - Px(kMargin) - Px(kButtonHeight), Px(kButtonWidth),
                   Px(kButtonHeight), FALSE);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* box = reinterpret_cast<const Box*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    // TRUE asks for the default focus, which goes to the first tab stop, here the OK button.
    case WM_INITDIALOG: SetWindowLongPtrA(dialog, DWLP_USER, lParam); return TRUE;
    case WM_PAINT:
        // Until WM_INITDIALOG has stored the pointer there is nothing to paint from, so the
        // default procedure gets the message.
        if (box == nullptr)
            return FALSE;
        PaintBox(dialog, *box);
        return TRUE;
    case WM_COMMAND:
        // A box with only an OK button answers OK however it is dismissed.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // This only marks the run as ended; RunModalDialog's loop sees the mark and destroys
            // the window. IDCANCEL arrives from Escape or the close box although no such button
            // exists.
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    Box box;
    box.lines = Lines(text != nullptr ? text : "");
    box.errorIcon = (type & 0xF0) == MB_ICONERROR;
    // A handle that is no longer a window counts as no owner, and the box is centred on the
    // screen.
    box.owner = IsWindow(owner) ? owner : nullptr;

    DialogTemplate dialogTemplate;
    dialogTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // This size, in dialog units, is provisional, as is the button's below: LayOut replaces both.
    dialogTemplate.cx = 100;
    dialogTemplate.cy = 50;
    dialogTemplate.title = caption != nullptr ? caption : "Error";
    DialogItemTemplate ok;
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.cx = 50;
    ok.cy = 14;
    ok.id = IDOK;
    ok.windowClass = NameOrOrdinal::Ordinal(0x0080);
    ok.title = NameOrOrdinal::Name("OK");
    dialogTemplate.items.push_back(ok);

    const INT_PTR result = RunModalDialog(dialogTemplate, box.owner, MessageBoxProc, reinterpret_cast<LPARAM>(&box),
                                          [&box](HWND dialog) { LayOut(dialog, box); });
    // The -1 of a dialog that could not be made, or that vanished without EndDialog, becomes 0.
    return result == IDOK ? IDOK : 0;
}
