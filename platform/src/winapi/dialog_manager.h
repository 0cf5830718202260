#pragma once

// The dialog manager's inside: making a dialog from a parsed template and running it modally
// (dialog_manager.cpp; DialogBoxParamA and the message box both come through here), its keyboard
// (dialog_keyboard.cpp) and its window procedure (dialog_procedure.cpp).

#include <functional>

#include "resources/dialog_template.h"
#include "win/dialogs.h"
#include "winapi/window_record.h"

// What the dialog manager keeps for each dialog window (in its control state).
struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseUnitX = 0;
    int baseUnitY = 0;
    bool ended = false;
    INT_PTR result = 0;
    HWND savedFocus = nullptr;
};

DialogState* DialogStateOf(WindowRecord* dialog);

// Whether the window is the dialog or one of its controls.
bool IsInsideDialog(const WindowRecord* window, const WindowRecord* dialog);
// Calls a dialog procedure with the dialog's record held, as a window procedure is called: the
// record outlives the call even when the procedure destroys the dialog.
INT_PTR CallDialogProcedure(DLGPROC procedure, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the focus to the dialog's first tab stop, or to the dialog when it has none.
void FocusFirstTabStop(WindowRecord* dialog);

// Runs the dialog of the template modally and returns what EndDialog was given, or -1 when the
// window cannot be made. prepare runs after the controls exist and WM_INITDIALOG is handled, just
// before the dialog is shown.
INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param,
                       const std::function<void(HWND)>& prepare = {});

// Whether a dialog has failed to be made since the program started (each said why on stderr).
bool ADialogCouldNotBeMade();
