#include "x11/windows/x11_window_manager_protocols.h"

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

bool AnswerPing(const XEvent& event)
{
    if (event.type != ClientMessage || !IsOpen())
        return false;
    Connection& c = Open();
    if (event.xclient.message_type != c.atoms.wmProtocols || event.xclient.format != 32 ||
        static_cast<Atom>(event.xclient.data.l[0]) != c.atoms.netWmPing)
        return false;
    // The reply is the same message with the root as its window; the time stamp and the client
    // window in it tell the manager which ping it answers.
    XEvent reply = event;
    reply.xclient.window = c.root;
    reply.xclient.send_event = True;
    ErrorTrap trap(c.display);
    XSendEvent(c.display, c.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    return true;
}

}  // namespace x11
