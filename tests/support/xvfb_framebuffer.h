#pragma once

// What a monitor on an Xvfb server would show: the screen file Xvfb keeps with -fbdir, an XWD
// image (a header of 25 big-endian CARD32 fields, the window name, ncolors 12-byte colour entries,
// then the pixels), whatever any client is told about the screen. Xvfb maps the file and draws into
// it, so each read sees the screen as it is then.

#include <memory>
#include <string>

#include "x11_probe.h"

namespace testing_x11 {

class XvfbFramebuffer {
public:
    // Null, with the reason in why, when the file cannot be read or holds pixels other than 32-bit
    // little-endian TrueColor ones with 8 bits per channel.
    static std::unique_ptr<XvfbFramebuffer> Open(const std::string& path, std::string& why);
    ~XvfbFramebuffer();
    XvfbFramebuffer(const XvfbFramebuffer&) = delete;
    XvfbFramebuffer& operator=(const XvfbFramebuffer&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The block as B, G, R, 0 pixels, rows top-down; clipped by the caller to the screen. Empty when
    // the file cannot be read.
    Block Read(int x, int y, int width, int height) const;

private:
    XvfbFramebuffer() = default;
    int m_fd = -1;
    int m_width = 0, m_height = 0;
    long m_pixelsAt = 0;
    long m_bytesPerLine = 0;
    int m_redShift = 0, m_greenShift = 0, m_blueShift = 0;
};

}  // namespace testing_x11
