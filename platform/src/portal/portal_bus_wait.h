#pragma once

// Waiting on the session bus beside the X connection. Everything the portal client waits for
// (the connection and its Hello, the portal's name, the reply, the answer) is waited for here,
// inside one bound, with the caller's windows served and its wish to stop asked meanwhile, so
// that neither a silent bus nor a silent portal can hold the program.

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>

namespace portal {

struct WaitFor {
    int displayFd = -1;  // polled beside the bus; -1 for none
    // Called on every turn of the wait: when displayFd is readable, whenever the bus had
    // something, and at least four times a second.
    std::function<void()> serve;
    // Asked after each serve: true ends the wait, and the request is closed. Empty: never.
    std::function<bool()> stop;
    std::chrono::milliseconds bound{60000};
};

enum class WaitEnd {
    Done,      // done() said so
    Deadline,  // the deadline passed first
    Stopped,   // wait.stop() said so first
    BusGone,   // the connection ended, or can no longer be polled
};

// Processes the bus, serves and asks stop, and sleeps in poll on the bus and the display, until
// done() is true (asked after each round of processing), or one of the other ends comes.
WaitEnd WaitOnBus(sd_bus* bus, const WaitFor& wait, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& done);

}  // namespace portal
