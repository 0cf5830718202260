#pragma once

// The dialog manager: dialogs made from dialog templates in a module's resources, their keyboard
// interface, and their modal runs.

#include "win/messages.h"
#include "win/types.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Creates the dialog of the named template, sends its procedure WM_INITDIALOG with param, shows it
// and runs it modally: owner takes no input until EndDialog ends the run. The window is then
// destroyed and the result of EndDialog returned; -1 when the template cannot be found or read, or
// the window cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);

// Ends the dialog's modal run with that result once the current message is handled.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The window procedure of every dialog: it asks the dialog's procedure first, and for what that
// leaves unhandled gives the dialog its standard behaviour.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Handles the dialog's keyboard interface for a message meant for the dialog or one of its
// controls: Tab and Shift+Tab move the focus, Enter presses the default button, Escape means
// Cancel, F1 asks for help. TRUE when it took the message.
BOOL IsDialogMessageA(HWND dialog, MSG* message);

// The control with a tab stop after (or, with previous, before) control, wrapping round.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Dialog units to pixels, through the dialog font's base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// F1 in a dialog: the help request.
inline constexpr UINT WM_HELP = 0x0053;
