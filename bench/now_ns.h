#pragma once

// The one clock the program bench's parts stamp events with (the proxy's chunks, the press, the
// block seen), so that their times compare: the steady clock, in nanoseconds.

#include <chrono>
#include <cstdint>

namespace bench_x11 {

inline std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace bench_x11
