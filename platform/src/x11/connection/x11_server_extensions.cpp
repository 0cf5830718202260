/*
 * Sends the extension questions without waiting and collects each answer at first need.
 * AskAboutExtensions has to run before HasXWaylandExtension, which redeems the cookie stored here.
 */
#include "x11/connection/x11_server_extensions.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_xcb_xkb.h"

namespace x11 {

namespace {

constexpr char kXWayland[] = "XWAYLAND";

xcb_query_extension_cookie_t g_xwaylandQuestion{};
bool g_xwaylandAnswered = false;
bool g_xwayland = false;

}  // namespace

void AskAboutExtensions(Connection& c)
{
    // xcb keeps each answer for the connection; its own requests for an extension take it there.
    for (xcb_extension_t* extension : {&xcb_randr_id, &xcb_xfixes_id, &xcb_shm_id, &xcb_input_id, &xcb_xkb_id})
        xcb_prefetch_extension_data(c.xcb, extension);
    // Asked by name, outside xcb's extension cache, so this reply has to be kept and freed here.
    g_xwaylandQuestion = xcb_query_extension(c.xcb, static_cast<std::uint16_t>(std::strlen(kXWayland)), kXWayland);
}

const xcb_query_extension_reply_t* Extension(Connection& c, xcb_extension_t* extension)
{
    // Waits if the answer is still on its way. The reply belongs to xcb's cache: callers must not
    // free it.
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(c.xcb, extension);
    return reply != nullptr && reply->present ? reply : nullptr;
}

bool HasXWaylandExtension(Connection& c)
{
    // A cookie yields its reply once, so the result is remembered, a failed reply counting as no.
    if (!g_xwaylandAnswered) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(c.xcb, g_xwaylandQuestion, nullptr);
        g_xwayland = reply != nullptr && reply->present;
        std::free(reply);
        g_xwaylandAnswered = true;
    }
    return g_xwayland;
}

}  // namespace x11
