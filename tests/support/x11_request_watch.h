#pragma once

// What clients ask the X server about the keyboard focus, seen through the RECORD extension: every
// SetInputFocus request, and every _NET_ACTIVE_WINDOW message sent to a root window, with the
// client that sent it.

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace testing_x11 {

struct FocusRequest {
    XID client;         // the sender's resource-id base
    bool activation;    // a _NET_ACTIVE_WINDOW message; otherwise SetInputFocus
    Window window;      // the window to focus or activate
    Time time;          // the request's time stamp (0 is CurrentTime)
    long source = 0;    // an activation's source: 1 an application, 2 a pager
    Window active = 0;  // an activation's currently active window
};

class FocusRequestWatch {
public:
    // Starts watching every client, those that connect later too. Ok() says whether it could.
    FocusRequestWatch();
    ~FocusRequestWatch();
    FocusRequestWatch(const FocusRequestWatch&) = delete;
    FocusRequestWatch& operator=(const FocusRequestWatch&) = delete;

    bool Ok() const { return m_context != 0; }
    // The client that made the window (its resource-id base).
    XID ClientOf(Window window) const;
    // Every request seen so far, in the order the server took them.
    std::vector<FocusRequest> Requests();

    struct Seen;  // what the recording callback fills in

private:
    Display* m_control = nullptr;
    Display* m_data = nullptr;
    unsigned long m_context = 0;
    Seen* m_seen = nullptr;
};

}  // namespace testing_x11
