#include "screen/overlay_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <vector>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/connection/x11_owned_resources.h"
#include "x11/drawing/x11_pixel_blocks.h"
#include "x11/windows/x11_window_properties.h"

namespace screen {

namespace {

struct Overlay {
    int x = 0, y = 0;
    Window window = 0;
};

std::vector<Overlay> g_overlays;

Overlay* Find(int x, int y)
{
    for (Overlay& overlay : g_overlays)
        if (overlay.x == x && overlay.y == y)
            return &overlay;
    return nullptr;
}

bool CanShapeInput(Display* display)
{
    static const bool can = [display] {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return XShapeQueryExtension(display, &eventBase, &errorBase) && XShapeQueryVersion(display, &major, &minor) &&
               (major > 1 || (major == 1 && minor >= 1));
    }();
    return can;
}

// Tells window managers and compositors what the window is: a notification takes no focus (sway
// gives the keyboard to a new override-redirect window otherwise), and it asks for no input.
void DescribeOverlay(const x11::Connection& c, Window window)
{
    x11::SetWindowTitle(window, "Quarrin screen overlay");
    XClassHint classHint{const_cast<char*>(x11::kProgramName), const_cast<char*>("Quarrin")};
    XSetClassHint(c.display, window, &classHint);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(c.display, window, &hints);
    XChangeProperty(c.display, window, c.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&c.atoms.netWmWindowTypeNotification), 1);
    if (CanShapeInput(c.display))
        XShapeCombineRectangles(c.display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

Window CreateOverlayWindow(const x11::Connection& c, int x, int y, int width, int height)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;  // set to the pixels before it is mapped
    attributes.border_pixel = 0;
    attributes.colormap = c.colormap;
    const Window window = XCreateWindow(c.display, c.root, x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, c.format.depth, InputOutput, c.visual,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
    if (window != 0)
        DescribeOverlay(c, window);
    return window;
}

// A pixmap holding the pixels; none when the server refused it.
x11::OwnedPixmap PixelsPixmap(const x11::Connection& c, int width, int height, Rows rows)
{
    x11::OwnedPixmap pixmap(
        c.display, XCreatePixmap(c.display, c.root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 static_cast<unsigned>(c.format.depth)));
    if (!pixmap)
        return {};
    XGCValues values{};
    values.graphics_exposures = False;
    const x11::OwnedGc gc(c.display, XCreateGC(c.display, pixmap.Get(), GCGraphicsExposures, &values));
    if (!gc || !x11::WriteBlock(pixmap.Get(), gc.Get(), 0, 0, width, height, rows))
        return {};
    return pixmap;
}

}  // namespace

bool ShowInOverlay(int x, int y, int width, int height, Rows rows)
{
    if (width <= 0 || height <= 0)
        return true;
    x11::Connection& c = x11::Open();
    x11::ErrorTrap trap(c.display);
    x11::OwnedPixmap pixels = PixelsPixmap(c, width, height, rows);
    if (!pixels)
        return false;
    Overlay* overlay = Find(x, y);
    if (overlay == nullptr) {
        x11::OwnedWindow window(c.display, CreateOverlayWindow(c, x, y, width, height));
        if (!window || trap.Failed())
            return false;
        g_overlays.push_back({x, y, window.Release()});
        overlay = &g_overlays.back();
    } else {
        XResizeWindow(c.display, overlay->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    // The server keeps the background's pixels for the window; our handle can go at once.
    XSetWindowBackgroundPixmap(c.display, overlay->window, pixels.Get());
    pixels.Reset();
    XClearWindow(c.display, overlay->window);
    // Above every window, as drawing over them would be.
    XMapRaised(c.display, overlay->window);
    if (trap.Failed()) {
        XDestroyWindow(c.display, overlay->window);
        g_overlays.erase(g_overlays.begin() + (overlay - g_overlays.data()));
        return false;
    }
    return true;
}

bool OverlayAt(int x, int y)
{
    return Find(x, y) != nullptr;
}

}  // namespace screen
