#pragma once

#include "winapi/window_record.h"

// Keyboard focus and mouse capture forget a window that is being destroyed.
void ForgetFocusAndCapture(HWND window);

// A top-level window that should take the X input focus once the server shows it.
void RequestInputFocusWhenViewable(WindowRecord* topLevel);
// Called when the server reports the window viewable.
void OnTopLevelViewable(WindowRecord* topLevel);
// Gives the X input focus to the top-level window now, if the server shows it.
void GiveInputFocus(WindowRecord* topLevel);
