#pragma once

// The part of each window that needs painting, which InvalidateRect grows and BeginPaint takes
// (validates), and the window the pump sends WM_PAINT to next.

#include "winapi/windows/window_record.h"

// Whether the window has a part to paint.
bool HasUpdate(const WindowRecord* window);

// The window to paint next, when nothing else is waiting: parents before children, windows in
// creation order; null when every window is painted.
WindowRecord* WindowToPaint();
