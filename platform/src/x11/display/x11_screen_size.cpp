#include "x11/display/x11_screen_size.h"

#include <cstdlib>

#include "x11/connection/x11_connection.h"

namespace x11 {

namespace {

Connection* g_followed = nullptr;  // the connection whose screen size is kept
xcb_get_geometry_cookie_t g_question{};
bool g_asked = false;

void Record(Connection& c, int width, int height)
{
    c.width = width;
    c.height = height;
    // Xlib's idea of the screen (DisplayWidth, DisplayHeight) follows.
    Screen* screen = ScreenOfDisplay(c.display, c.screen);
    screen->width = width;
    screen->height = height;
}

}  // namespace

void FollowScreenSize(Connection& c)
{
    g_followed = &c;
    // Nothing of the program has asked for the root's events yet: this is the connection's first
    // event mask there (later ones add to it).
    XSelectInput(c.display, c.root, StructureNotifyMask);
    g_question = xcb_get_geometry(c.xcb, static_cast<xcb_drawable_t>(c.root));
    g_asked = true;
}

void TakeScreenSize(Connection& c)
{
    if (!g_asked)
        return;
    g_asked = false;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c.xcb, g_question, nullptr);
    if (geometry != nullptr)
        Record(c, geometry->width, geometry->height);
    std::free(geometry);
}

bool TakeScreenSizeEvent(XEvent& event)
{
    if (g_followed == nullptr)
        return false;
    Connection& c = *g_followed;
    if (event.type != ConfigureNotify || event.xconfigure.window != c.root)
        return false;
    TakeScreenSize(c);  // older than the event
    Record(c, event.xconfigure.width, event.xconfigure.height);
    return true;
}

}  // namespace x11
