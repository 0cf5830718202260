#pragma once

// The screen as the window API sees it: what the monitor shows, read and drawn a block at a time
// on whatever kind of desktop this is (screen_kind.h). The screen's device context reaches the
// screen only through here. Which back end does the work is decided at each call, from the kind
// of screen this is then (screen_back_end.h), so a compositor that starts or stops while the
// program runs is followed from the next call on.

#include <functional>

#include "screen/screen_rows.h"

namespace screen {

// A block of the screen, already clipped to it.
struct Block {
    int x, y, width, height;
};

// What the program does while a read waits for something outside it, such as the desktop's
// answer to a request for its picture, which may wait for the user: serve its windows, and say
// when the user wants the wait to end (asked after each serve; empty: never). A read that is
// stopped fails with ERROR_SCREEN_READ_STOPPED.
struct Host {
    std::function<void()> whileWaiting;
    std::function<bool()> stopWaiting;
};

// Hands the back ends what the program does while they wait. Called before the first read.
void SetUp(const Host& host);

// What the monitor shows in the block, into rows. False when it cannot be read; the rows are then
// unspecified, and where the desktop said why, the last error (win/errors.h) says so.
bool Read(const Block& block, Rows rows);

// Draws the rows at the block's place where they will be seen. False when the server refused;
// the place then shows what it showed.
bool Draw(const Block& block, Rows rows);

}  // namespace screen
