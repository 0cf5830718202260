#pragma once

// How many times a client waited for the X server, from what a link proxy noted.

#include <cstdint>
#include <vector>

#include "x11_link_proxy.h"

namespace bench_x11 {

struct RoundTrips {
    int requests = 0;  // requests sent
    int replies = 0;   // of them, those the server answered with a reply (the set-up counts as one)
    // The longest chain of requests each sent after the reply to the one before it had come: the
    // round trips that no pipelining of the same requests could save, and the time a slow link
    // multiplies by its round trip. Requests sent together before any of their replies came count
    // once.
    int waits = 0;
};

// Counts on one connection between from and to (steady clock, ns). The proxy must have added a
// delay that dwarfs the client's own time between a reply and the request that follows it, so that
// a request sent after a reply is one that waited for it.
RoundTrips CountRoundTrips(const std::vector<LinkEvent>& events, std::uint32_t connection, std::int64_t from,
                           std::int64_t to);

}  // namespace bench_x11
