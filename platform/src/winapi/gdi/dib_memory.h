#pragma once

// The memory behind a DIB section's bits. A bitmap the size of a screen block lives in memory the
// X server shares (x11/drawing/x11_shared_image.h), so that blits between it and the screen are
// copies inside the server; where the server cannot share memory, in a large block kept for reuse
// (memory/reused_blocks.h). Either way memory given back is used again by the next bitmap of about
// its size, whose bits then start as the last one left them; a small bitmap's bits start zero.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "memory/reused_blocks.h"
#include "x11/drawing/x11_shared_image.h"

// The memory is given back for a later bitmap when its DibMemory goes.
struct DibMemory {
    DibMemory() = default;
    ~DibMemory();
    DibMemory(const DibMemory&) = delete;
    DibMemory& operator=(const DibMemory&) = delete;

    std::uint32_t* bits = nullptr;
    std::unique_ptr<x11::SharedSegment> shared;  // the bits are the start of this segment
    memory::Block block;                         // or of this block; neither: calloc'd
    int width = 0, height = 0;

    // The server's pixmap over the bits, rows in memory order; 0 when they are not shared.
    Pixmap SharedPixmap();
};

// Memory for width x height 32-bit pixels; null when none can be had.
std::unique_ptr<DibMemory> TakeDibMemory(int width, int height);
