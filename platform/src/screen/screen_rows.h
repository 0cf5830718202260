#pragma once

// A block of 32-bit B, G, R, X pixels in our memory, as the screen, the drawing verbs and the
// desktop portal read and write it. Rows are addressed by a first-row pointer and a stride in
// pixels, so a bottom-up bitmap passes a pointer to the block's top row and a negative stride.

#include <cstddef>
#include <cstdint>

namespace x11 {
class SharedSegment;
}  // namespace x11

namespace screen {

struct Rows {
    std::uint32_t* top;     // the block's top row on the screen
    std::ptrdiff_t stride;  // pixels from one screen row to the next, negative for bottom-up
    // When the rows lie in memory shared with the X server: the segment, the size of the picture
    // it holds from its start (rows of |stride| pixels, in memory order), and where top is in that
    // picture. The server can hold the picture as a pixmap, and the pixels then move inside the
    // server, with no copy on our side.
    x11::SharedSegment* shared = nullptr;
    int sharedWidth = 0, sharedHeight = 0;
    int sharedX = 0, sharedY = 0;
};

}  // namespace screen
