// Window, dialog and button styles and the standard command ids, as the window API's public
// documentation gives them. The resource script includes this file as well as C++ does, so it
// holds only preprocessor definitions, with integer literals both can read.
#pragma once

// Window styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_TABSTOP 0x00010000L

// Extended window styles.
#define WS_EX_APPWINDOW 0x00040000L

// Dialog styles. DS_SETFONT: the template names a font after the caption.
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L

// Button styles: the low four bits say the kind of button.
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_TYPEMASK 0xFL

// The command ids of the standard buttons.
#define IDOK 1
#define IDCANCEL 2
