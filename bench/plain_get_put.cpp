/*
 * Blends a picture over a block of the root window in client memory: the block is fetched, blended
 * and put back, and a press returns once the server has handled the draw. The constructor opens
 * the connection and makes the one graphics context that later presses reuse. If the connection
 * fails both stay null, so Press needs Ok() to be true first.
 */
#include "plain_get_put.h"

#include <X11/Xutil.h>

#include "blend_pixels_mmx.h"

namespace bench_x11 {

PlainGetPut::PlainGetPut(const std::string& display)
{
    m_display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (m_display == nullptr)
        return;
    XGCValues values{};
    // Lets the put draw over child windows of the root, which the default mode would clip out.
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    m_gc = XCreateGC(m_display, DefaultRootWindow(m_display), GCSubwindowMode | GCGraphicsExposures, &values);
    XSync(m_display, False);
}

PlainGetPut::~PlainGetPut()
{
    if (m_display == nullptr)
        return;
    XFreeGC(m_display, m_gc);
    XCloseDisplay(m_display);
}

bool PlainGetPut::Press(int x, int y, int width, int height, const std::vector<std::uint32_t>& picture)
{
    const Window root = DefaultRootWindow(m_display);
    XImage* image = XGetImage(m_display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return false;  // the pixels are not B, G, R, X words
    }
    const auto* source = reinterpret_cast<const std::uint8_t*>(picture.data());
    // Blended row by row because the image's rows are bytes_per_line apart, padding included,
    // while the picture's are packed: at width 256, row 2 starts at source byte 2048.
    for (int row = 0; row < height; ++row)
        BlendPixelsMmx(width, 1, width, 1, reinterpret_cast<Pixel32*>(image->data + row * image->bytes_per_line),
                       source + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4);
    XPutImage(m_display, root, m_gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
    XDestroyImage(image);
    return true;
}

}  // namespace bench_x11
