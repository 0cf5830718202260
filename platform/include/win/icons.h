#pragma once

#include "win/types.h"

// The icon group of that id in the module (null: the program's own). The handle is shared: asking
// again gives the same one, and it lives as long as the program. Null when the group is missing
// or cannot be read.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// Draws the icon's SM_CXICON x SM_CYICON image with its top-left corner at (x, y), through its
// mask: transparent pixels leave what is there.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Shared icons are not destroyed; TRUE for a live icon, which stays.
BOOL DestroyIcon(HICON icon);
