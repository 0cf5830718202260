#pragma once

// Ending a wait from the queue. While the program waits for something outside it (the desktop's
// answer to a request to read the screen, which may wait for the user), the input that comes is
// queued for after the wait: the handler that waits is still running, and running other handlers
// inside it would have them run in the middle of it. But a user who cancels the dialog means it
// now: each modal loop says, for as long as it runs, whether the input queued would end it, and
// the wait asks the innermost one. The input stays queued and ends the loop as usual once the
// wait is over.

#include "win/types.h"

// Registers, for its life, how to tell whether the input queued now would end the modal loop that
// made it: endQueued(window) for the loop's window. A function of the loop's kind, not of the
// loop, so that nothing here calls back into the loop's own code.
class ModalEndWatch {
public:
    ModalEndWatch(bool (*endQueued)(HWND window), HWND window);
    ~ModalEndWatch();
    ModalEndWatch(const ModalEndWatch&) = delete;
    ModalEndWatch& operator=(const ModalEndWatch&) = delete;
};

// Asked by a wait after each turn of serving: true when the queue holds input that ends the
// innermost modal loop running. False when none runs.
bool WaitShouldStop();
