#pragma once

// Focus and keyboard input, for the rest of the platform: which window has the keyboard, how the
// program asks X for it, and how X's key events become key messages.
//
// keyboard_focus.cpp: the focus within the program (SetFocus), and the X input focus. Under a
// window manager the program leaves a new window's focus to the manager (telling it the time of the
// user's last input, _NET_WM_USER_TIME) and asks it to activate a window that is shown already
// (_NET_ACTIVE_WINDOW); it declares the passive input model (WM_HINTS input, no WM_TAKE_FOCUS) and
// never sets the X focus itself. With no manager it sets the X focus itself, once the window is
// viewable. Always with a real time stamp. A top-level window that a modal box has disabled hands
// the keyboard on to the box, and the owner gets it back once the box is gone.
//
// keyboard_keys.cpp: a held key is one press, repeated key-down messages with the previous-state
// bit set, and one key-up, whether the server says so itself (XKB's detectable auto-repeat) or
// sends release and press pairs with one time stamp. A key's repeats and its release go where its
// press went: once the window that took the press is gone, the rest of the key is dropped.

#include <X11/Xlib.h>

#include "win/messages.h"
#include "winapi/windows/window_record.h"

// --- Focus (keyboard_focus.cpp)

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

// --- Keys (keyboard_keys.cpp)

// Once, before the first window is shown: held keys as repeated presses where the server can.
void PrepareKeyboard();
// Turns the server's detectable auto-repeat on or off (for tests of both paths); true when the
// server now does what was asked.
bool UseServerKeyRepeat(bool on);
// A KeyPress or KeyRelease, queued as a key message for the top-level window of the program's
// window it came to (null for a window that has gone: the key still counts as down or up). A
// release that an auto-repeat press follows at once is no release.
void TranslateKeyEvent(WindowRecord* window, const XEvent& event);
// The keys that are down as the server says after a focus change: a key released while another
// program had the keyboard is up again.
void OnKeymapNotify(const XKeymapEvent& event);
// The time of the user's latest key or button event, 0 before the first.
Time LastUserTime();
void NoteUserTime(Time time);
// A key message taken from the queue for target (null when it goes nowhere): false when it must
// be dropped. The keyboard state (GetKeyState) moves on with every key taken.
bool TakeKeyMessage(const MSG& message, HWND target);
