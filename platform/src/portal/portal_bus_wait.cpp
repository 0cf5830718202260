#include "portal/portal_bus_wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace portal {

namespace {

using Clock = std::chrono::steady_clock;

// The longest sleep between two turns: stop is asked at least this often even when neither the
// display nor the bus has anything.
constexpr std::chrono::milliseconds kLongestSleep{250};

// Milliseconds until sd-bus's own next deadline (its authentication or a call's timeout), or -1
// for none.
long long BusTimeoutMs(sd_bus* bus)
{
    std::uint64_t at = 0;
    if (sd_bus_get_timeout(bus, &at) <= 0 || at == UINT64_MAX)
        return -1;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t nowUs = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
    return at > nowUs ? static_cast<long long>((at - nowUs) / 1000 + 1) : 0;
}

}  // namespace

WaitEnd WaitOnBus(sd_bus* bus, const WaitFor& wait, Clock::time_point deadline, const std::function<bool()>& done)
{
    for (;;) {
        int r = 0;
        while (!done() && (r = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (done())
            return WaitEnd::Done;
        if (r < 0)
            return WaitEnd::BusGone;
        if (wait.serve)
            wait.serve();
        if (wait.stop && wait.stop())
            return WaitEnd::Stopped;
        const auto now = Clock::now();
        if (now >= deadline)
            return WaitEnd::Deadline;
        long long sleep = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        sleep = std::min<long long>(sleep, kLongestSleep.count());
        const long long busSleep = BusTimeoutMs(bus);
        if (busSleep >= 0)
            sleep = std::min(sleep, busSleep);
        const int busFd = sd_bus_get_fd(bus);
        const int busEvents = sd_bus_get_events(bus);
        if (busFd < 0 || busEvents < 0)
            return WaitEnd::BusGone;
        pollfd fds[2] = {{busFd, static_cast<short>(busEvents), 0}, {wait.displayFd, POLLIN, 0}};
        const nfds_t count = wait.displayFd >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(sleep)) < 0 && errno != EINTR)
            return WaitEnd::BusGone;
    }
}

}  // namespace portal
