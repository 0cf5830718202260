#pragma once

// Which windows make up a dialog, and the order its tab stops come in: what the dialog keyboard,
// the dialog procedure and the dialog manager ask about a dialog's controls. The controls are the
// dialog's child windows, in creation order, which is the template's order.

#include "win/dialogs.h"
#include "winapi/windows/window_record.h"

// Whether the window is the dialog or one of its controls.
bool IsInsideDialog(const WindowRecord* window, const WindowRecord* dialog);

// Gives the focus to the dialog's first tab stop, or to the dialog when it has none.
void FocusFirstTabStop(WindowRecord* dialog);
