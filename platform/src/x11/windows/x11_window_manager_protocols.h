#pragma once

// The window manager's protocols that the program answers without involving any window procedure.

#include <X11/Xlib.h>

namespace x11 {

// A _NET_WM_PING is sent back to the root, as the window manager asks: a program that answers is
// alive, one that stops answering can be offered to the user to end. True when the event was a
// ping (answered); other events are left alone (false).
bool AnswerPing(const XEvent& event);

}  // namespace x11
