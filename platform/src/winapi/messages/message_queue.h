#pragma once

// The program's one message queue: messages posted to windows and user input, in the order they
// came. It only holds them: where input goes is decided by the pump when it is taken
// (message_pump.h). WM_PAINT is not queued: a window with a part to paint gets it when nothing
// else is waiting, as the window API does.

#include <functional>

#include "win/messages.h"

// One message waiting: posted, or user input.
struct QueuedMessage {
    MSG message;
    bool input = false;
    // Key input, queued for the top-level window, goes to whichever of its windows has the focus
    // when it is taken.
    bool toFocus = false;
};

// Adds a message at the end of the queue.
void QueueMessage(const MSG& message);
// Adds user input at the end of the queue. Input that arrives in a burst then follows the focus
// changes that the earlier input makes. A pointer move right after another to the same window,
// with the same buttons down, replaces it: only where the pointer is now matters, and a minute's
// wait would otherwise queue every move made meanwhile.
void QueueInput(const MSG& message, bool toFocus);
// Drops every queued message for a window that is going away.
void DropQueuedMessagesFor(HWND window);
// Takes the oldest message out of the queue; false when none waits.
bool TakeOldestMessage(QueuedMessage& next);
// Looks at the queued messages, oldest first, without taking them: true once matches says so.
bool FindQueued(const std::function<bool(const QueuedMessage&)>& matches);
// Puts a message that was taken back at the front, as the next to be taken.
void PutBackMessage(const MSG& message);
