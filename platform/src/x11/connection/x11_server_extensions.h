#pragma once

// The extensions the platform speaks through xcb, asked about all together as the connection
// opens: their answers come back with the first round trip the connection waits for, so that no
// later request waits to learn an extension's number. XWAYLAND is asked about too, though never
// spoken: that the server has it says what kind of server it is.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace x11 {

struct Connection;

// Sends the questions; the answers are taken when asked for.
void AskAboutExtensions(Connection& c);

// The server's answer for the extension; null when the server does not have it.
const xcb_query_extension_reply_t* Extension(Connection& c, xcb_extension_t* extension);

// Whether the server offers the XWAYLAND extension (Xwayland 23.1 and later).
bool HasXWaylandExtension(Connection& c);

}  // namespace x11
