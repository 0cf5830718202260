#pragma once

// Windows made together, as a dialog makes itself and its controls. Alone, CreateWindowExA waits
// for the server to say whether it made the X window; while a batch is open it does not, and the
// batch's Refused() waits once for all of them. Every request made while the batch is open is
// inside it, so that a window the server refused makes no stray error later: the batch's maker
// destroys what it made before the batch closes.

#include "x11/connection/x11_error_trap.h"

class WindowCreationBatch {
public:
    WindowCreationBatch();
    ~WindowCreationBatch();
    WindowCreationBatch(const WindowCreationBatch&) = delete;
    WindowCreationBatch& operator=(const WindowCreationBatch&) = delete;

    // Waits for the server; true when it refused anything since the batch opened.
    bool Refused();

private:
    x11::ErrorTrap m_trap;
};
