#pragma once

// Memory we share with the X server through the MIT shared-memory extension: the server reads and
// writes the pixels there instead of sending them down the connection. Only a client on the
// server's own machine can share memory; everyone else, and any failure, falls back to plain
// requests.
//
// Making a segment costs system calls, a round trip, and a page fault per page on both sides the
// first time it is touched, which is more than copying the pixels; so segments given back are kept
// for the next block of about their size instead of being removed.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <memory>

namespace x11 {

class SharedSegment {
public:
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    char* Address() const { return m_info.shmaddr; }
    std::size_t Bytes() const { return m_bytes; }
    XShmSegmentInfo* Info() { return &m_info; }
    // A pixmap of the screen's depth whose pixels are the segment's first width x height 32-bit
    // words, rows of width x 4 bytes from the segment's start; 0 when the server cannot have one.
    // Kept while the size stays the same.
    Pixmap PixmapOf(int width, int height);

private:
    friend std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes);
    SharedSegment() = default;
    void FreePixmap();
    XShmSegmentInfo m_info{};
    std::size_t m_bytes = 0;
    bool m_attached = false;
    Pixmap m_pixmap = 0;
    int m_pixmapWidth = 0, m_pixmapHeight = 0;
};

// Whether the server can attach our memory here; asked once.
bool SharedMemoryUsable();

// Whether the server can use our memory as its own pixmap of 32-bit B, G, R, X pixels, so that
// blocks move between it and a window with plain copies inside the server.
bool SharedPixmapsUsable();

// A segment of at least bytes, attached on both sides: one given back before if it fits, else a
// new one. Null when shared memory cannot be used or had.
std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes);

// Keeps the segment for a later TakeSharedSegment, or removes it when enough are kept.
void GiveBackSharedSegment(std::unique_ptr<SharedSegment> segment);

// A ZPixmap image of the default visual in a segment taken for it, for blocks the server must
// convert to or from 32-bit pixels.
class SharedImage {
public:
    // Null when shared memory cannot be used or had.
    static std::unique_ptr<SharedImage> Create(int width, int height);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    XImage* Image() const { return m_image; }
    // Fills the image from (x, y) of the drawable; false when the server refused.
    bool Get(Drawable drawable, int x, int y);
    // Draws the image at (x, y) of the drawable through gc, and waits until the server has.
    bool Put(Drawable drawable, GC gc, int x, int y);

private:
    SharedImage() = default;
    XImage* m_image = nullptr;
    std::unique_ptr<SharedSegment> m_segment;
};

}  // namespace x11
