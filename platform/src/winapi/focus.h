#pragma once

#include "winapi/window_record.h"

// Keyboard focus and mouse capture forget a window that is being destroyed.
void ForgetFocusAndCapture(HWND__* window);

// A top-level window that should take the X input focus once the server shows it.
void RequestInputFocusWhenViewable(HWND__* topLevel);
// Called when the server reports the window viewable.
void OnTopLevelViewable(HWND__* topLevel);
// Gives the X input focus to the top-level window now, if the server shows it.
void GiveInputFocus(HWND__* topLevel);
