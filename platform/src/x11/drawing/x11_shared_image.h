#pragma once

// Memory we share with the X server through the MIT shared-memory extension: the server reads and
// writes the pixels there instead of sending them down the connection. Only a client on the
// server's own machine can share memory; everyone else, and any failure, falls back to plain
// requests.
//
// Making a segment costs system calls and a page fault per page on both sides the first time it is
// touched, which is more than copying the pixels; so segments given back are kept for the next
// block of about their size instead of being removed.
//
// Nothing here waits for the server to take a segment or make its pixmap: the requests go out with
// the first read or draw through them, whose own wait brings the answers. A server that refuses
// (a link it cannot share over, as through ssh's forwarding) is known from then on, and the
// segment's memory serves as plain memory; the caller reads or draws again without it. A segment
// made ahead, before any block needed it, has its answers taken when they have come by the time a
// block asks for a segment: a refusal then sends that block by plain requests from the start.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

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
    // words, rows of width x 4 bytes from the segment's start; 0 when the server cannot have one,
    // or is known to have refused. Kept while the size stays the same.
    Pixmap PixmapOf(int width, int height);
    // Whether the server refused the segment or its pixmap. Waits for the answers still to come,
    // which a read or a draw through the segment has brought already.
    bool Refused()
    {
        TakeAnswers(true);
        return m_refused;
    }
    // Whether an answer taken so far said so; never waits.
    bool KnownRefused() const { return m_refused; }
    // Takes the server's answers to the attach and the pixmap that have come, waiting for none.
    void TakeAnswersCome() { TakeAnswers(false); }
    // Makes our side's pages of a new segment at once, rather than a fault a page as each is first
    // touched: best while the server is busy with the segment's first read, which makes its own.
    void MakePages();
    // Has the server make its side's pages now, by filling the pixmap over the segment (width x
    // height, as PixmapOf): the server, too, faults a page at a time as it first touches each.
    // Sends requests and waits for none; their errors, the refusal's among them, are dropped.
    void MakeServerPages(int width, int height);

private:
    friend std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes);
    SharedSegment() = default;
    void FreePixmap();
    // Takes the answers to the attach and the pixmap that are still to be taken: waiting for them,
    // or only those that have come.
    void TakeAnswers(bool wait);
    XShmSegmentInfo m_info{};
    std::size_t m_bytes = 0;
    bool m_attachSent = false;
    xcb_void_cookie_t m_attach{};
    bool m_attachAnswered = false;
    bool m_refused = false;
    Pixmap m_pixmap = 0;
    xcb_void_cookie_t m_pixmapMade{};
    bool m_pixmapAnswered = true;
    int m_pixmapWidth = 0, m_pixmapHeight = 0;
    bool m_pagesMade = false;
};

// Whether the server can attach our memory here: it has the extension, the link may be local,
// and no attach has been refused.
bool SharedMemoryUsable();

// Whether the server can use our memory as its own pixmap of 32-bit B, G, R, X pixels, so that
// blocks move between it and a window with plain copies inside the server.
bool SharedPixmapsUsable();

// A segment of at least bytes, its attach sent: one given back before if it fits, else a new one.
// Null when shared memory cannot be used or had.
std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes);

// Keeps the segment for a later TakeSharedSegment, or removes it when enough are kept or the
// server refused it.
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
    // After a Get or Put that failed: whether it was the segment that the server refused.
    bool Refused() { return m_segment->Refused(); }

private:
    SharedImage() = default;
    XImage* m_image = nullptr;
    std::unique_ptr<SharedSegment> m_segment;
};

}  // namespace x11
