#include "screen/overlay_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>

#include <vector>

#include "screen/screen_back_end.h"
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

// The visual the overlay is made on. mutter draws a drop shadow round every override-redirect
// window on the screen's own visual, whatever its type or input shape, but none round a window on
// a visual with an alpha channel, whose outline it cannot know; the overlay's pixels are all
// opaque, so every compositor, and the server itself where none runs, shows them as they are.
// Used only where the screen's visual is B, G, R, X (depth 24): its pixels then go into the alpha
// visual's unchanged, alpha 255 added. Elsewhere, or without such a visual, the screen's own.
struct OverlayVisual {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;  // the screen's for its own visual; one of ours, kept for the process
    // Where the pixels go through the X Render extension from a pixmap of the screen's depth to
    // one of the alpha visual's; null for the screen's own visual.
    XRenderPictFormat* screenFormat = nullptr;
    XRenderPictFormat* alphaFormat = nullptr;
};

bool IsAlphaOverRgb(const XRenderPictFormat* format)
{
    const XRenderDirectFormat& d = format->direct;
    return format->type == PictTypeDirect && format->depth == 32 && d.alphaMask == 0xFF && d.alpha == 24 &&
           d.redMask == 0xFF && d.red == 16 && d.greenMask == 0xFF && d.green == 8 && d.blueMask == 0xFF && d.blue == 0;
}

OverlayVisual FindOverlayVisual(const x11::Connection& c)
{
    OverlayVisual own{c.visual, c.format.depth, c.colormap, nullptr, nullptr};
    int eventBase = 0, errorBase = 0;
    if (!c.format.isBgrx32 || c.format.depth != 24 || !XRenderQueryExtension(c.display, &eventBase, &errorBase))
        return own;
    XRenderPictFormat* screenFormat = XRenderFindVisualFormat(c.display, c.visual);
    XVisualInfo wanted{};
    wanted.screen = c.screen;
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* infos =
        XGetVisualInfo(c.display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    OverlayVisual alpha = own;
    for (int i = 0; infos != nullptr && screenFormat != nullptr && i < count && alpha.screenFormat == nullptr; ++i) {
        XRenderPictFormat* format = XRenderFindVisualFormat(c.display, infos[i].visual);
        if (format == nullptr || !IsAlphaOverRgb(format))
            continue;
        x11::ErrorTrap trap(c.display);
        const Colormap colormap = XCreateColormap(c.display, c.root, infos[i].visual, AllocNone);
        if (trap.Failed())
            continue;
        alpha = {infos[i].visual, 32, colormap, screenFormat, format};
    }
    if (infos != nullptr)
        XFree(infos);
    return alpha;
}

const OverlayVisual& TheOverlayVisual(const x11::Connection& c)
{
    static const OverlayVisual visual = FindOverlayVisual(c);
    return visual;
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
    // picom (and compton before it) draws shadows, when its user asks for them, round windows of
    // every visual, but none round a window that says it wants none.
    const unsigned long noShadow = 0;
    XChangeProperty(c.display, window, c.atoms.comptonShadow, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&noShadow), 1);
    if (CanShapeInput(c.display))
        XShapeCombineRectangles(c.display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

Window CreateOverlayWindow(const x11::Connection& c, int x, int y, int width, int height)
{
    const OverlayVisual& visual = TheOverlayVisual(c);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;  // set to the pixels before it is mapped
    attributes.border_pixel = 0;          // a visual not the parent's needs a border pixel and colormap
    attributes.colormap = visual.colormap;
    const Window window = XCreateWindow(c.display, c.root, x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, visual.depth, InputOutput, visual.visual,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
    if (window != 0)
        DescribeOverlay(c, window);
    return window;
}

// A pixmap of the screen's depth holding the pixels; none when the server refused it.
x11::OwnedPixmap ScreenDepthPixmap(const x11::Connection& c, int width, int height, Rows rows)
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

// The pixels of a pixmap of the screen's depth in a new one of the alpha visual's, alpha 255 (the
// source has no alpha channel, which Render reads as opaque, and Src copies the channels as they
// are). The server does it, with no copy of the pixels through the connection.
x11::OwnedPixmap WithAlpha(const x11::Connection& c, const OverlayVisual& visual, Pixmap pixels, int width, int height)
{
    x11::OwnedPixmap opaque(
        c.display, XCreatePixmap(c.display, c.root, static_cast<unsigned>(width), static_cast<unsigned>(height), 32));
    const Picture from = XRenderCreatePicture(c.display, pixels, visual.screenFormat, 0, nullptr);
    const Picture to = XRenderCreatePicture(c.display, opaque.Get(), visual.alphaFormat, 0, nullptr);
    XRenderComposite(c.display, PictOpSrc, from, None, to, 0, 0, 0, 0, 0, 0, static_cast<unsigned>(width),
                     static_cast<unsigned>(height));
    XRenderFreePicture(c.display, from);
    XRenderFreePicture(c.display, to);
    return opaque;
}

// A pixmap of the overlay's depth holding the pixels; none when the server refused it.
x11::OwnedPixmap PixelsPixmap(const x11::Connection& c, int width, int height, Rows rows)
{
    x11::OwnedPixmap pixels = ScreenDepthPixmap(c, width, height, rows);
    const OverlayVisual& visual = TheOverlayVisual(c);
    if (!pixels || visual.alphaFormat == nullptr)
        return pixels;
    x11::ErrorTrap trap(c.display);
    x11::OwnedPixmap opaque = WithAlpha(c, visual, pixels.Get(), width, height);
    pixels.Reset();
    if (trap.Failed())
        opaque.Reset();
    return opaque;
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

bool DrawInOverlay(const Block& block, Rows rows)
{
    return ShowInOverlay(block.x, block.y, block.width, block.height, rows);
}

}  // namespace screen
