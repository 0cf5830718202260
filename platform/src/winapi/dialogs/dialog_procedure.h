#pragma once

// The dialog class's window procedure (DefDlgProcA) and what it keeps for each dialog window.

#include "win/dialogs.h"
#include "winapi/gdi/font_record.h"
#include "winapi/windows/window_record.h"

// What the dialog manager keeps for each dialog window (in its control state), freed with the
// window.
struct DialogState {
    HFONT font = nullptr;  // the template's font, or the default one
    OwnedFont ownFont;     // the template's font, made for the dialog
    int baseUnitX = 0;
    int baseUnitY = 0;
    bool ended = false;
    INT_PTR result = 0;
    HWND savedFocus = nullptr;
};

// The state of a window of the dialog class, or null for any other window.
DialogState* DialogStateOf(WindowRecord* dialog);

// Calls a dialog procedure with the dialog's record held, as a window procedure is called: the
// record outlives the call even when the procedure destroys the dialog.
INT_PTR CallDialogProcedure(DLGPROC procedure, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
