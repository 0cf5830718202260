#pragma once

// The dialog manager's inside: making a dialog from a parsed template and running it modally.
// DialogBoxParamA and the message box both come through here.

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

DialogState* DialogStateOf(HWND__* dialog);

// Runs the dialog of the template modally and returns what EndDialog was given, or -1 when the
// window cannot be made. prepare runs after the controls exist and WM_INITDIALOG is handled, just
// before the dialog is shown.
INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param,
                       const std::function<void(HWND)>& prepare = {});
