/*
 * Supplies the standard reaction to window messages: painting the background, storing text and
 * icons, closing, system commands and taking the focus on activation. The state it changes lives
 * in the WindowRecord, and top-level windows also pass their title and icons on to X. Some
 * messages lead to others, as SC_CLOSE sends WM_CLOSE, whose default destroys the window. A dead
 * handle or an unlisted message gives 0.
 */
#include <algorithm>
#include <cstring>

#include "win/gdi.h"
#include "win/window.h"
#include "winapi/windows/window_class.h"
#include "winapi/icons/window_icons.h"
#include "winapi/windows/window_record.h"
#include "x11/windows/x11_window_properties.h"

namespace {

// A class without a background brush gets the button-face colour. The result of 1 reports that the
// background has been erased.
LRESULT FillBackground(WindowRecord* window, HDC dc)
{
    HBRUSH brush =
        window->windowClass->background != nullptr ? window->windowClass->background : GetSysColorBrush(COLOR_BTNFACE);
    const RECT client{0, 0, window->width, window->height};
    return FillRect(dc, &client, brush) != 0 ? 1 : 0;
}

}  // namespace

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The pair is called although nothing is drawn, because it marks the area as painted;
        // otherwise WM_PAINT would keep coming.
        if (BeginPaint(window->handle, &paint) != nullptr)
            EndPaint(window->handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return FillBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        window->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        // The window manager draws a top-level title, while a child draws its own text and so has
        // to be repainted.
        if (!window->IsChild())
            x11::SetWindowTitle(window->xwindow, window->text);
        else
            InvalidateRect(window->handle, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        // A zero size must stop here, as wParam - 1 would wrap round to a huge count.
        if (wParam == 0 || lParam == 0)
            return 0;
        // One place is kept for the terminator: "hello" with a size of 4 is copied as "hel" and
        // returns 3.
        const std::size_t count = std::min<std::size_t>(window->text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), window->text.data(), count);
        reinterpret_cast<char*>(lParam)[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_CLOSE: DestroyWindow(window->handle); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so SC_CLOSE + 2 still closes.
        switch (wParam & 0xFFF0) {
        // Sent as a message rather than destroying at once, so the procedure can refuse to close.
        case SC_CLOSE: SendMessageA(window->handle, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window->handle, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window->handle, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (!window->IsChild())
            PublishWindowIcons(window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->bigIcon : window->smallIcon);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !window->IsChild()) {
            WindowRecord* focus = LiveWindow(GetFocus());
            // If a control inside this window already has the focus, it keeps it.
            if (focus == nullptr || TopLevelOf(focus) != window)
                SetFocus(window->handle);
        }
        return 0;
    default: return 0;
    }
}
