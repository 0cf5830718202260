/*
 * Gives access to a window's text and to the values stored in its record. Text is never read from
 * the record here: each call becomes a message, so the window's procedure decides what its text
 * is. The indexed values are read and written directly, with no message sent.
 */
#include "win/window.h"
#include "winapi/windows/window_record.h"

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (LiveWindow(window) == nullptr)
        return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (LiveWindow(window) == nullptr || buffer == nullptr || size <= 0)
        return 0;
    // The check above matters for this cast: a negative size would become a huge unsigned one.
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window)
{
    if (LiveWindow(window) == nullptr)
        return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

// A result of 0 can be the stored value, a dead handle or an unknown index; the caller cannot tell
// which.
LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_ID: return static_cast<LONG_PTR>(window->id);
    case GWLP_USERDATA: return window->userData;
    case DWLP_MSGRESULT: return window->dialogWords[0];
    case DWLP_DLGPROC: return window->dialogWords[1];
    case DWLP_USER: return window->dialogWords[2];
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr)
        return 0;
    // Read before the switch overwrites it, since the previous value is the result.
    LONG_PTR old = GetWindowLongPtrA(handle, index);
    switch (index) {
    // Only the record changes: setting WS_VISIBLE here does not map the X window.
    case GWL_STYLE: window->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays.
        if (value == 0)
            return 0;
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID: window->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: window->userData = value; break;
    case DWLP_MSGRESULT: window->dialogWords[0] = value; break;
    case DWLP_DLGPROC: window->dialogWords[1] = value; break;
    case DWLP_USER: window->dialogWords[2] = value; break;
    default: return 0;
    }
    return old;
}
