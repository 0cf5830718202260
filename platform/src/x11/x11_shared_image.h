#pragma once

// Screen blocks through the MIT shared-memory extension: the server reads and writes the pixels
// in memory we share with it instead of sending them down the connection, several times faster
// for a block of any size. Only a client on the server's own machine can share memory; everyone
// else, and any failure, falls back to plain requests.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

namespace x11 {

class SharedImage {
public:
    // A ZPixmap image of the default visual in a new shared segment the server has attached; null
    // when the extension cannot be used here or the segment cannot be had.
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
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
};

}  // namespace x11
