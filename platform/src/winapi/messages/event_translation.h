#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "win/messages.h"

// User input made from an X event, for the pump to queue: the message, and whether it goes to
// the window with the focus when it is taken (keys, queued for their top-level window).
struct TranslatedInput {
    MSG message;
    bool toFocus = false;
};

// Turns one X event into what the window API makes of it: the input message it gives, if any,
// returned for the pump to queue; a part of a window to paint, and changes of size, state and
// focus, told to the windows at once. Events for windows that are not ours any more are dropped.
std::optional<TranslatedInput> TranslateXEvent(XEvent& event);
