// The dialog's keyboard: Tab and Shift+Tab walk the tab stops, Enter presses the default button,
// Escape means Cancel, F1 asks for help.

#include "win/dialogs.h"
#include "win/window.h"
#include "winapi/dialogs/dialog_controls.h"
#include "winapi/windows/window_record.h"

// TRUE means the message is used up: RunModalDialog's loop dispatches only what gets FALSE here.
// Messages for windows outside the dialog get FALSE before the key is looked at.
BOOL IsDialogMessageA(HWND dialogHandle, MSG* message)
{
    WindowRecord* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr || message == nullptr)
        return FALSE;
    WindowRecord* target = LiveWindow(message->hwnd);
    if (target == nullptr || !IsInsideDialog(target, dialog))
        return FALSE;
    // The release of a key handled below is swallowed too, so the focused control gets no key-up
    // for a press it never saw.
    if (message->message == WM_KEYUP)
        return message->wParam == VK_TAB || message->wParam == VK_RETURN || message->wParam == VK_ESCAPE ||
                       message->wParam == VK_F1
                   ? TRUE
                   : FALSE;
    if (message->message != WM_KEYDOWN)
        return FALSE;

    switch (message->wParam) {
    case VK_TAB: {
        WindowRecord* focus = LiveWindow(GetFocus());
        // The walk starts from the focus only when that lies in this dialog; otherwise null is
        // passed, as when the dialog is created and its first tab stop is wanted.
        HWND next =
            GetNextDlgTabItem(dialogHandle, focus != nullptr && IsInsideDialog(focus, dialog) ? focus->handle : nullptr,
                              GetKeyState(static_cast<int>(VK_SHIFT)) < 0 ? TRUE : FALSE);
        if (next != nullptr)
            SetFocus(next);
        return TRUE;
    }
    case VK_RETURN: {
        const LRESULT defId = SendMessageA(dialogHandle, DM_GETDEFID, 0, 0);
        // The reply carries a button id in its low word only when the high word is DC_HASDEFID. A
        // reply of 0, from a dialog with no default button, falls back to IDOK.
        const WORD id = HIWORD(static_cast<UINT_PTR>(defId)) == DC_HASDEFID ? LOWORD(static_cast<UINT_PTR>(defId))
                                                                            : static_cast<WORD>(IDOK);
        HWND control = GetDlgItem(dialogHandle, id);
        // A disabled default button makes Enter do nothing, though the key still counts as
        // handled. An id with no control behind it is sent all the same, with a null handle.
        if (control == nullptr || IsWindowEnabled(control))
            SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessageA(dialogHandle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialogHandle, IDCANCEL)));
        return TRUE;
    case VK_F1: SendMessageA(dialogHandle, WM_HELP, 0, 0); return TRUE;
    default: return FALSE;
    }
}
