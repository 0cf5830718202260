#pragma once

// The dialog manager: making a dialog from a parsed template and running it modally.
// DialogBoxParamA and the message box both come through here.

#include <functional>

#include "resources/dialog_template.h"
#include "win/dialogs.h"

// Runs the dialog of the template modally and returns what EndDialog was given, or -1 when the
// window cannot be made. prepare runs after the controls exist and WM_INITDIALOG is handled, just
// before the dialog is shown.
INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param,
                       const std::function<void(HWND)>& prepare = {});

// Whether a dialog has failed to be made since the program started (each said why on stderr).
bool ADialogCouldNotBeMade();
