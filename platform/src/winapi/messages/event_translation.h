#pragma once

#include <X11/Xlib.h>

// Turns one X event into what the window API makes of it: queued input messages, a part of a
// window to paint, changes of size, state and focus. Events for windows that are not ours any
// more are dropped.
void TranslateXEvent(XEvent& event);
