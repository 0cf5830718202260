#pragma once

// The least a press must do without shared memory, by a client of its own: XGetImage of the block,
// the kernel over it, XPutImage back and XSync.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench_x11 {

class PlainGetPut {
public:
    // Opens its own connection to the display named (DISPLAY when empty).
    explicit PlainGetPut(const std::string& display);
    ~PlainGetPut();
    PlainGetPut(const PlainGetPut&) = delete;
    PlainGetPut& operator=(const PlainGetPut&) = delete;

    bool Ok() const { return m_display != nullptr; }
    // Blends the picture (rows top-down, alpha in the top byte) over the block at (x, y).
    bool Press(int x, int y, int width, int height, const std::vector<std::uint32_t>& picture);

private:
    Display* m_display = nullptr;
    GC m_gc = nullptr;
};

}  // namespace bench_x11
