/*
 * Fails one calloc of at least an armed size: the wrapper zeroes the size as it returns null, so
 * later calls reach the real one.
 */
#include "failing_calloc.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace command_test {

namespace {
std::atomic<std::size_t> g_failFrom{0};
std::atomic<bool> g_failed{false};
}  // namespace

void FailNextCallocOfAtLeast(std::size_t bytes)
{
    g_failed = false;
    g_failFrom = bytes;
}

bool CallocFailureHappened()
{
    g_failFrom = 0;
    return g_failed.load();
}

}  // namespace command_test

extern "C" void* __real_calloc(std::size_t count, std::size_t size);

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size)
{
    using command_test::g_failFrom;
    const std::size_t from = g_failFrom.load();
    if (from != 0 && count != 0 && size <= SIZE_MAX / count && count * size >= from) {
        std::size_t armed = from;
        // Threads may load the same size together; the exchange lets one of them fail and sends
        // the rest to the real calloc.
        if (g_failFrom.compare_exchange_strong(armed, 0)) {
            command_test::g_failed = true;
            errno = ENOMEM;
            return nullptr;
        }
    }
    return __real_calloc(count, size);
}
