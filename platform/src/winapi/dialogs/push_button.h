#pragma once

#include "win/types.h"

// The window procedure of the predefined push-button class.
LRESULT PushButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
