#pragma once

// Which window has the keyboard, and how the program asks X for it: the focus within the program
// (SetFocus), and the X input focus. Under a window manager the program leaves a new window's
// focus to the manager (telling it the time of the user's last input, _NET_WM_USER_TIME) and asks
// it to activate a window that is shown already (_NET_ACTIVE_WINDOW); it declares the passive
// input model (WM_HINTS input, no WM_TAKE_FOCUS) and never sets the X focus itself. With no
// manager it sets the X focus itself, once the window is viewable. Always with a real time stamp.
// A top-level window that a modal box has disabled hands the keyboard on to the box, and the
// owner gets it back once the box is gone.

#include "win/types.h"
#include "winapi/windows/window_record.h"

// A window being destroyed no longer has or gets the focus.
void ForgetFocus(HWND window);
// A top-level window about to be mapped: with no window manager the program gives it the keyboard
// once the server shows it; a manager is told the time of the user's last input, and decides.
void BeforeTopLevelMapped(WindowRecord* topLevel);
// The server shows the top-level window now (MapNotify).
void OnTopLevelViewable(WindowRecord* topLevel);
// Once the events waiting have been taken: asks for the keyboard for a window that became
// viewable among them, if it is still viewable.
void RequestPendingActivation();
// The X focus came to or left the top-level window (a real change, not the pointer's).
void OnTopLevelFocusChange(WindowRecord* topLevel, bool focusIn);
// A modal box is over: its owner gets the keyboard back and hears that it is active.
void HandBackFocus(HWND owner);
