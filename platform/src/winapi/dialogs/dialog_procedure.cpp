/*
 * Routes each message of a dialog window first to the program's dialog procedure, kept in
 * dialogWords[1], and then, if that returns zero, to the default handling here. The defaults turn
 * closing into a Cancel command, find the default button and remember the focus across
 * deactivation. They work on the DialogState that the dialog manager hangs on the window once it
 * is created, so messages sent during creation find no state.
 */
#include "winapi/dialogs/dialog_procedure.h"

#include <vector>

#include "win/window.h"
#include "winapi/dialogs/dialog_controls.h"
#include "winapi/gdi/font_record.h"
#include "winapi/windows/window_class.h"

INT_PTR CallDialogProcedure(DLGPROC procedure, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowHold hold(LiveWindow(dialog));
    return procedure(dialog, message, wParam, lParam);
}

DialogState* DialogStateOf(WindowRecord* dialog)
{
    // Other classes keep their own types in controlState, a push button its ButtonState for one,
    // so the class procedure is checked before the cast.
    if (dialog == nullptr || dialog->windowClass == nullptr || dialog->windowClass->procedure != DefDlgProcA)
        return nullptr;
    return static_cast<DialogState*>(dialog->controlState);
}

LRESULT DefDlgProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* dialog = LiveWindow(handle);
    if (dialog == nullptr)
        return 0;
    if (auto procedure = reinterpret_cast<DLGPROC>(dialog->dialogWords[1])) {
        // Nonzero means handled, and the reply is then what the procedure left in dialogWords[0].
        // The procedure may have destroyed the dialog, so the handle is looked up again before the
        // record is read.
        if (procedure(handle, message, wParam, lParam) != 0)
            return LiveWindow(handle) != nullptr ? dialog->dialogWords[0] : 0;
        if (LiveWindow(handle) == nullptr)
            return 0;
    }
    DialogState* state = DialogStateOf(dialog);
    switch (message) {
    case WM_CLOSE:
        // The close box means Cancel.
        SendMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(handle, IDCANCEL)));
        return 0;
    case DM_GETDEFID: {
        // The handles are copied first because a child's answer to WM_GETDLGCODE runs its own
        // code, which could change the list being walked.
        std::vector<HWND> children;
        for (WindowRecord* child : dialog->children)
            children.push_back(child->handle);
        for (HWND child : children)
            if ((SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
                return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(GetDlgCtrlID(child)), DC_HASDEFID));
        return 0;
    }
    case WM_ACTIVATE:
        if (state == nullptr)
            return 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            WindowRecord* focus = LiveWindow(GetFocus());
            if (focus != nullptr && IsInsideDialog(focus, dialog))
                state->savedFocus = focus->handle;
        } else {
            WindowRecord* focus = LiveWindow(GetFocus());
            // Focus already on a control inside is left alone. Focus on the dialog itself counts
            // as none, and the saved control is used only if it still lives in this dialog.
            if (focus == nullptr || !IsInsideDialog(focus, dialog) || focus == dialog) {
                WindowRecord* saved = LiveWindow(state->savedFocus);
                if (saved != nullptr && IsInsideDialog(saved, dialog))
                    SetFocus(saved->handle);
                else
                    FocusFirstTabStop(dialog);
            }
        }
        return 0;
    case WM_NCDESTROY:
        if (state != nullptr) {
            // Deleting the state also frees the font the dialog owns. With the pointer cleared,
            // DialogStateOf gives null, which the modal loop takes as the end of the run.
            delete state;
            dialog->controlState = nullptr;
        }
        return 0;
    case WM_COMMAND: return 0;
    default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}
