#pragma once

// The table of live windows: what makes a handle name a window, and how an X window finds its
// own. Creating a window enters it; destroying it takes it out.

#include "win/types.h"

struct WindowRecord;

// Enters a new window, whose X window, parent and style are set, and gives it its handle (null when
// no handle is left): a child goes after its siblings, a top-level window after the other top-level
// windows. A child holds its parent's record for as long as the child's record lives.
HWND AddToWindowTable(WindowRecord* window);
// Takes a window out: its handle never names anything again and its X window's events find nothing.
// The record is freed at once, or when the last hold on it goes.
void RemoveFromWindowTable(WindowRecord* window);
