#pragma once

// The dialog class's window procedure (DefDlgProcA) and what it keeps for each dialog window.

#include "win/dialogs.h"
#include "winapi/gdi/font_record.h"
#include "winapi/windows/window_record.h"

// What the dialog manager keeps for each dialog window (in its control state), freed with the
// window.
// The dialog's font: the template's, made for the dialog and owned by it, or the default font when
// the template names none or it cannot be made (and then none is owned).
struct ChosenFont {
    OwnedFont own;
    HFONT handle = nullptr;
};

struct DialogState {
    ChosenFont font;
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
