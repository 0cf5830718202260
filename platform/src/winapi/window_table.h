#pragma once

// The table of live windows: what makes a handle name a window, and how an X window finds its
// own. Creating a window enters it; destroying it takes it out.

struct WindowRecord;

// Enters a new window, whose X window, parent and style are set: a child goes after its siblings,
// a top-level window after the other top-level windows.
void AddToWindowTable(WindowRecord* window);
// Takes a window out: its handle no longer names it and its X window's events find nothing.
void RemoveFromWindowTable(WindowRecord* window);
