#pragma once

#include "win/types.h"

struct WindowRecord;

// The window procedure of the predefined push-button class.
LRESULT PushButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a point in the button's client coordinates (as a mouse message's lParam carries it) is
// on the button: where a release clicks it.
bool PointOnButton(const WindowRecord* button, LPARAM point);
