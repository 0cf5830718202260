#pragma once

// How X's key events become key messages. A held key is one press, repeated key-down messages
// with the previous-state bit set, and one key-up, whether the server says so itself (XKB's
// detectable auto-repeat) or sends release and press pairs with one time stamp. A key's repeats
// and its release go where its press went: once the window that took the press is gone, the rest
// of the key is dropped.

#include <X11/Xlib.h>

#include <optional>

#include "win/messages.h"
#include "winapi/windows/window_record.h"

// Once, before the first window is shown: held keys as repeated presses where the server can.
void PrepareKeyboard();
// Turns the server's detectable auto-repeat on or off (for tests of both paths); true when the
// server now does what was asked.
bool UseServerKeyRepeat(bool on);
// A KeyPress or KeyRelease as a key message for the top-level window of the program's window it
// came to (none for a window that has gone: the key still counts as down or up), to be queued
// for whichever of that window's windows has the focus when it is taken. A release that an
// auto-repeat press follows at once is no release.
std::optional<MSG> TranslateKeyEvent(WindowRecord* window, const XEvent& event);
// The keys that are down as the server says after a focus change: a key released while another
// program had the keyboard is up again.
void OnKeymapNotify(const XKeymapEvent& event);
// The time of the user's latest key or button event, 0 before the first.
Time LastUserTime();
void NoteUserTime(Time time);
// A key message taken from the queue for target (null when it goes nowhere): false when it must
// be dropped. The keyboard state (GetKeyState) moves on with every key taken.
bool TakeKeyMessage(const MSG& message, HWND target);
