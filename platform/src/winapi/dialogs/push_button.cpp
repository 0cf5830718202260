#include "winapi/dialogs/push_button.h"

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/window.h"
#include "winapi/dialogs/control_drawing.h"
#include "winapi/gdi/font_record.h"
#include "winapi/windows/window_record.h"
#include "x11/display/x11_desktop_scale.h"

namespace {

struct ButtonState {
    bool pressed = false;        // drawn sunken
    bool trackingMouse = false;  // the left button went down on us and is still down
    bool spaceDown = false;      // Space went down while we had the focus
    HFONT font = nullptr;
};

ButtonState& State(WindowRecord* button)
{
    return *static_cast<ButtonState*>(button->controlState);
}

bool IsDefault(const WindowRecord* button)
{
    return (button->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void SetPressed(WindowRecord* button, bool pressed)
{
    // What the button's own messages did may have destroyed it.
    if (LiveWindow(button->handle) == nullptr || button->controlState == nullptr)
        return;
    ButtonState& state = State(button);
    if (state.pressed == pressed)
        return;
    state.pressed = pressed;
    InvalidateRect(button->handle, nullptr, TRUE);
    UpdateWindow(button->handle);
}

void Click(WindowRecord* button)
{
    WindowRecord* parent = button->parent;
    if (parent == nullptr || LiveWindow(button->handle) == nullptr)
        return;
    SendMessageA(parent->handle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button->id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button->handle));
}

void Paint(WindowRecord* button)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(button->handle, &paint);
    if (dc == nullptr)
        return;
    const ButtonState& state = State(button);
    const RECT client{0, 0, button->width, button->height};
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    DrawButtonFrame(dc, client, state.pressed, IsDefault(button));
    RECT text = client;
    if (state.pressed) {
        const int shift = x11::ScaleToDesktop(1);
        text.left += shift;
        text.top += shift;
        text.right += shift;
        text.bottom += shift;
    }
    HFONT font = state.font != nullptr ? state.font : DefaultGuiFont();
    DrawCenteredText(dc, font, text, button->text, button->enabled);
    if (GetFocus() == button->handle) {
        const int inset = x11::ScaleToDesktop(IsDefault(button) ? 4 : 3);
        DrawFocusRectangle(dc, RECT{inset, inset, button->width - inset, button->height - inset});
    }
    EndPaint(button->handle, &paint);
}

// The left button: a press takes the focus and the pointer, and sinks the button; moves while it
// is down sink or raise it as the pointer is over it or not; the release clicks it only over it.
LRESULT OnMouse(WindowRecord* button, ButtonState& state, UINT message, LPARAM point)
{
    const HWND handle = button->handle;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!button->enabled)
            return 0;
        // Pressing a button takes the focus and the pointer: the release decides, wherever it is.
        SetFocus(handle);
        if (LiveWindow(handle) == nullptr)
            return 0;
        SetCapture(handle);
        state.trackingMouse = true;
        SetPressed(button, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state.trackingMouse)
            SetPressed(button, PointOnButton(button, point));
        return 0;
    case WM_LBUTTONUP:
        if (!state.trackingMouse)
            return 0;
        state.trackingMouse = false;
        ReleaseCapture();
        SetPressed(button, false);
        if (PointOnButton(button, point))
            Click(button);
        return 0;
    case WM_CAPTURECHANGED:
        if (state.trackingMouse) {
            state.trackingMouse = false;
            SetPressed(button, false);
        }
        return 0;
    default: return 0;
    }
}

// Space: down sinks the focused button, up clicks it. False for any other key, which the default
// procedure has.
bool OnSpace(WindowRecord* button, ButtonState& state, UINT message, WPARAM key)
{
    if (key != VK_SPACE)
        return false;
    if (message == WM_KEYDOWN && button->enabled && !state.trackingMouse) {
        state.spaceDown = true;
        SetPressed(button, true);
        return true;
    }
    if (message == WM_KEYUP && state.spaceDown) {
        state.spaceDown = false;
        SetPressed(button, false);
        Click(button);
        return true;
    }
    return false;
}

// The button's look follows its state: repainted whenever the focus, the enabled state or the
// style changes.
void Repaint(WindowRecord* button)
{
    InvalidateRect(button->handle, nullptr, TRUE);
}

}  // namespace

LRESULT PushButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* button = LiveWindow(handle);
    if (button == nullptr)
        return 0;
    if (message == WM_CREATE) {
        button->controlState = new ButtonState;
        return 0;
    }
    if (button->controlState == nullptr)
        return DefWindowProcA(handle, message, wParam, lParam);
    ButtonState& state = State(button);

    switch (message) {
    case WM_NCDESTROY:
        delete &state;
        button->controlState = nullptr;
        return 0;
    case WM_PAINT: Paint(button); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole button
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        if (lParam != 0)
            Repaint(button);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.font);
    case WM_GETDLGCODE: return DLGC_BUTTON | (IsDefault(button) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: return OnMouse(button, state, message, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (OnSpace(button, state, message, wParam))
            return 0;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_SETFOCUS: Repaint(button); return 0;
    case WM_KILLFOCUS:
        if (state.spaceDown) {
            state.spaceDown = false;
            SetPressed(button, false);
        }
        Repaint(button);
        return 0;
    case WM_ENABLE: Repaint(button); return 0;
    case BM_CLICK: Click(button); return 0;
    case BM_GETSTATE: return (state.pressed ? BST_PUSHED : 0) | (GetFocus() == button->handle ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPressed(button, wParam != 0); return 0;
    case BM_SETSTYLE:
        button->style = (button->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (lParam != 0)
            Repaint(button);
        return 0;
    default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}

bool PointOnButton(const WindowRecord* button, LPARAM point)
{
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<UINT_PTR>(point)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<UINT_PTR>(point)));
    return x >= 0 && y >= 0 && x < button->width && y < button->height;
}
