#pragma once

// Memory made ahead, while the program has nothing else to do, for the first picture the size of
// the screen: a bitmap's bits and a pixel block of the program's own. New memory costs the system
// a page at a time, on both sides of memory shared with the X server, more than the blits and the
// blend do; made ahead and kept (memory/reused_blocks.h, x11/drawing/x11_shared_image.h), the first
// such picture finds it there, as every later one does. It is held until the program ends, and is
// bounded by the screen's size: twice its bytes, or twice a large monitor's on a screen of several.

// Makes what of that memory is not kept already. Sends the X server a few requests and waits for
// none of them. False when the memory could not be had (a picture then makes its own, as it would
// have).
bool MakeMemoryAhead();
