#include "x11/display/x11_selection_owners.h"

// XESetWireToEvent, _XSetLastRequestRead and an event's wire form: Xlib drops the events of an
// extension it has no converter for, and this one is spoken through xcb, not libXfixes.
#include <X11/Xlibint.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_server_extensions.h"

namespace x11 {

namespace {

struct Followed {
    Atom selection = 0;
    xcb_get_selection_owner_cookie_t question{};
    bool answered = false;
    Window owner = 0;
    // The newest event about the selection, until the question is answered: it tells more than
    // the answer when the server sent it after answering.
    bool heard = false;
    unsigned long heardSerial = 0;
    Window heardOwner = 0;
};

Followed g_windowManager, g_compositor;
bool g_following = false;

// Whether request number serial came after the question (xcb counts in 32 bits, Xlib in longs).
bool AtOrAfter(unsigned long serial, const xcb_get_selection_owner_cookie_t& question)
{
    return static_cast<int>(static_cast<unsigned>(serial) - question.sequence) >= 0;
}

// Called by Xlib as it reads each of XFixes' selection events, inside its own reading: it must
// not read or wait itself, only note what the event says.
Bool TakeSelectionEvent(Display* display, XEvent*, xEvent* wire)
{
    xcb_xfixes_selection_notify_event_t event;
    std::memcpy(&event, wire, sizeof event);
    // The number of the last request of ours the server had handled when it sent the event.
    const unsigned long serial = _XSetLastRequestRead(display, reinterpret_cast<xGenericReply*>(wire));
    const Window owner = event.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? event.owner : 0;
    for (Followed* followed : {&g_windowManager, &g_compositor}) {
        if (event.selection != followed->selection)
            continue;
        if (followed->answered) {
            followed->owner = owner;
        } else {
            followed->heard = true;
            followed->heardSerial = serial;
            followed->heardOwner = owner;
        }
    }
    return False;  // nothing for the queue
}

bool Owned(Connection& c, Followed& followed)
{
    if (!g_following)
        return XGetSelectionOwner(c.display, followed.selection) != 0;
    // The events that have come are read (none is waited for).
    XEventsQueued(c.display, QueuedAfterReading);
    if (!followed.answered) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c.xcb, followed.question, nullptr);
        followed.owner = reply != nullptr ? reply->owner : 0;
        std::free(reply);
        if (followed.heard && AtOrAfter(followed.heardSerial, followed.question))
            followed.owner = followed.heardOwner;
        followed.answered = true;
    }
    return followed.owner != 0;
}

}  // namespace

void FollowManagerSelections(Connection& c)
{
    g_windowManager.selection = c.atoms.windowManagerSelection;
    g_compositor.selection = c.atoms.compositorSelection;
    const xcb_query_extension_reply_t* xfixes = Extension(c, &xcb_xfixes_id);
    if (xfixes == nullptr)
        return;
    // The server takes no other XFixes request from a client that has not said its version; the
    // events are asked for before the owners, so that no change falls between the two.
    xcb_discard_reply(c.xcb,
                      xcb_xfixes_query_version(c.xcb, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION).sequence);
    XESetWireToEvent(c.display, xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY, TakeSelectionEvent);
    constexpr std::uint32_t kEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    for (Followed* followed : {&g_windowManager, &g_compositor}) {
        xcb_discard_reply(
            c.xcb, xcb_xfixes_select_selection_input_checked(c.xcb, static_cast<xcb_window_t>(c.root),
                                                             static_cast<xcb_atom_t>(followed->selection), kEvents)
                       .sequence);
        followed->question = xcb_get_selection_owner(c.xcb, static_cast<xcb_atom_t>(followed->selection));
    }
    g_following = true;
}

bool WindowManagerSelectionOwned(Connection& c)
{
    return Owned(c, g_windowManager);
}

bool CompositorSelectionOwned(Connection& c)
{
    return Owned(c, g_compositor);
}

}  // namespace x11
