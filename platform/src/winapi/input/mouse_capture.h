#pragma once

#include "win/types.h"

// A window being destroyed no longer has the mouse capture.
void ForgetCapture(HWND window);
