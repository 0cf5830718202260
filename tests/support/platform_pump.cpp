/*
 * Runs the message queue by hand: PumpPending makes one pass, and PumpUntil repeats it between
 * checks of a condition.
 */
#include "platform_pump.h"

#include <poll.h>

#include <chrono>

#include "win/messages.h"
#include "x11/connection/x11_connection.h"

namespace testing_x11 {

void PumpPending()
{
    x11::Connection& connection = x11::Open();
    // False keeps the events already queued; True would discard them.
    XSync(connection.display, False);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    x11::Connection& connection = x11::Open();
    for (;;) {
        PumpPending();
        if (condition())
            return true;
        // Tested after the condition, so even a timeout of 0 pumps and checks once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd wait{ConnectionNumber(connection.display), POLLIN, 0};
        // Wakes after 5 ms without X traffic, for conditions that change by other means.
        poll(&wait, 1, 5);
    }
}

}  // namespace testing_x11
