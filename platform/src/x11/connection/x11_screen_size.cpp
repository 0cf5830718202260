#include "x11/connection/x11_screen_size.h"

#include <X11/extensions/Xrandr.h>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

namespace {

Connection* g_followed = nullptr;  // the connection whose screen size is kept
bool g_haveRandr = false;
int g_randrEventBase = 0;

}  // namespace

void FollowScreenSize(Connection& c)
{
    g_followed = &c;
    int errorBase = 0;
    g_haveRandr = XRRQueryExtension(c.display, &g_randrEventBase, &errorBase) != 0;
    ErrorTrap trap(c.display);
    if (g_haveRandr)
        XRRSelectInput(c.display, c.root, RRScreenChangeNotifyMask);
    // A client has one event mask per window: add to what this connection asks of the root
    // already, so that another part of the platform selecting there is not undone.
    XWindowAttributes attributes{};
    const long asked = XGetWindowAttributes(c.display, c.root, &attributes) != 0 ? attributes.your_event_mask : 0;
    XSelectInput(c.display, c.root, asked | StructureNotifyMask);
    // The size the connection was opened with may have changed before the events were asked for.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(c.display, c.root, &root, &x, &y, &width, &height, &border, &depth) != 0 && !trap.Failed()) {
        c.width = static_cast<int>(width);
        c.height = static_cast<int>(height);
    }
}

bool TakeScreenSizeEvent(XEvent& event)
{
    if (g_followed == nullptr)
        return false;
    Connection& c = *g_followed;
    const bool rootConfigured = event.type == ConfigureNotify && event.xconfigure.window == c.root;
    const bool screenChanged = g_haveRandr && event.type == g_randrEventBase + RRScreenChangeNotify;
    if (!rootConfigured && !screenChanged)
        return false;
    // Xlib's idea of the screen (DisplayWidth, DisplayHeight) follows the event too; a rotated
    // screen has its width and height swapped.
    XRRUpdateConfiguration(&event);
    c.width = DisplayWidth(c.display, c.screen);
    c.height = DisplayHeight(c.display, c.screen);
    return true;
}

}  // namespace x11
