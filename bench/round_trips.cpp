/*
 * Computes how deeply a client's requests depend on earlier replies, by replaying one connection's
 * events in time order. A first pass finds which requests were answered, and a second gives them
 * depths and counts those inside the interval.
 */
#include "round_trips.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace bench_x11 {

RoundTrips CountRoundTrips(const std::vector<LinkEvent>& events, std::uint32_t connection, std::int64_t from,
                           std::int64_t to)
{
    std::vector<LinkEvent> mine;
    std::unordered_set<std::uint64_t> answered;  // the sequence numbers that had a reply; 0 is the set-up
    for (const LinkEvent& event : events) {
        if (event.connection != connection)
            continue;
        mine.push_back(event);
        if (event.kind == LinkEvent::kReply || event.kind == LinkEvent::kSetUpReply)
            answered.insert(event.sequence);
    }
    // Replies carry their later delivery time, so noted order is not time order; stability keeps
    // ties as noted.
    std::stable_sort(mine.begin(), mine.end(), [](const LinkEvent& a, const LinkEvent& b) { return a.ns < b.ns; });

    // A request's depth is one more than the deepest reply the client had when it sent it.
    std::unordered_map<std::uint64_t, int> depth;
    int had = 0, hadAtStart = -1, deepest = 0;
    RoundTrips counted;
    for (const LinkEvent& event : mine) {
        const bool inside = event.ns >= from && event.ns < to;
        // Taken before the first inside event is applied, so earlier chains are not charged to the
        // interval.
        if (inside && hadAtStart < 0)
            hadAtStart = had;
        switch (event.kind) {
        case LinkEvent::kSetUp:
        case LinkEvent::kRequest:
            if (inside && event.kind == LinkEvent::kRequest)
                ++counted.requests;
            if (answered.count(event.sequence) != 0) {
                depth[event.sequence] = had + 1;
                if (inside) {
                    ++counted.replies;
                    deepest = std::max(deepest, had + 1);
                }
            }
            break;
        case LinkEvent::kReply:
        case LinkEvent::kSetUpReply: had = std::max(had, depth[event.sequence]); break;
        case LinkEvent::kError: break;
        }
    }
    // With depth 4 at the start, two chained requests reach 6 and give 2 waits; two sent together
    // both have depth 5 and give 1.
    counted.waits = hadAtStart < 0 ? 0 : std::max(0, deepest - hadAtStart);
    return counted;
}

}  // namespace bench_x11
