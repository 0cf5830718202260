#pragma once

// The message pump: it takes what the X server has sent, has it translated into messages
// (event_translation.h) and queued (message_queue.h), and hands out the next message, deciding
// as it takes input which window it goes to. A window's procedure is called by DispatchMessageA;
// nothing below calls back up into the pump.

#include "win/messages.h"

// Takes the next message; with wait, blocks until there is one. False only without wait.
bool NextMessage(MSG& message, bool wait);
// While the program waits for something outside it (the desktop's answer to a request to read the
// screen): handles what the X server has sent and lets windows with a part to paint repaint. The
// input that arrived is queued, in order, and handled once the wait is over, as it would be had
// it come while the program computed: the handler that waits is still running, so nothing is
// dispatched (wait_stop.h says how a user's cancel ends the wait).
void ServeWhileBusy();
