#pragma once

// The screen block a press reads and draws, watched from a client of the bench's own: what it
// showed before, a picture for test.tga that changes every pixel of the block's first and last
// columns, and the moment those columns show the blend. A press draws whole rows, so when both
// ends of every row show it, every row is drawn.

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace bench_x11 {

class PressedBlock {
public:
    // Reads what the block at (x, y) shows now, on the display's root window.
    PressedBlock(Display* display, int x, int y, int width, int height);
    ~PressedBlock();
    PressedBlock(const PressedBlock&) = delete;
    PressedBlock& operator=(const PressedBlock&) = delete;

    bool Ok() const { return m_before != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The picture, rows top-down as the screen shows them, alpha in the top byte.
    const std::vector<std::uint32_t>& Picture() const { return m_picture; }
    // The same as test.tga holds it: the first row is the bottom of the picture.
    std::vector<std::uint32_t> FilePixels() const;

    // Puts back what the block showed, over any window there, and waits for the server.
    void Restore() const;
    // Whether both columns show the picture blended over what the block showed.
    bool Blended() const;
    // Looks until they do, for at most boundMs; the steady-clock time (ns) they were seen, or -1.
    std::int64_t WaitUntilBlended(int boundMs) const;

private:
    bool ColumnShows(int column, const std::vector<std::uint32_t>& expected) const;

    Display* m_display;
    int m_x, m_y, m_width, m_height;
    XImage* m_before = nullptr;
    GC m_gc = nullptr;
    std::vector<std::uint32_t> m_picture;
    std::vector<std::uint32_t> m_firstColumn, m_lastColumn;  // what each shows once blended
};

}  // namespace bench_x11
