#pragma once

// The program's one message queue: messages posted to windows, and X events translated into
// messages as they arrive. WM_PAINT is not queued: a window with a part to paint gets it when
// nothing else is waiting, as the window API does.

#include "win/messages.h"

// Adds a message at the end of the queue.
void QueueMessage(const MSG& message);
// Adds user input at the end of the queue. Whether it goes anywhere is decided when it is taken:
// input for a disabled window (or one inside a disabled top-level window) is dropped then, and key
// input, queued for the top-level window, goes to whichever of its windows has the focus then. So
// input that arrives in a burst follows the focus changes the earlier input makes.
void QueueInput(const MSG& message, bool toFocus);
// Drops every queued message for a window that is going away.
void DropQueuedMessagesFor(HWND window);
// Takes the next message; with wait, blocks until there is one. False only without wait.
bool NextMessage(MSG& message, bool wait);
// While the program waits for something outside it (the desktop's answer to a request to read the
// screen): handles what the X server has sent, lets windows with a part to paint repaint, and
// drops the input that arrived, as a busy program takes none.
void ServeWhileBusy();
