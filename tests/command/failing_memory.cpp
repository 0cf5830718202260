/*
 * Fails requests of one exact size in three wrapped allocators, which share one size test and one
 * flag. The size stays armed through any number of failures, until BlockFailureHappened zeroes it
 * or another size is set.
 */
#include "failing_memory.h"

#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "memory/reused_blocks.h"

namespace command_test {

namespace {
std::atomic<std::size_t> g_failing{0};
std::atomic<bool> g_failed{false};

bool Fails(std::size_t bytes)
{
    const std::size_t failing = g_failing.load();
    // Zero means nothing is armed, so a request for zero bytes is never failed.
    if (failing == 0 || bytes != failing)
        return false;
    g_failed = true;
    errno = ENOMEM;
    return true;
}
}  // namespace

void FailBlocksOfExactly(std::size_t bytes)
{
    g_failed = false;
    g_failing = bytes;
}

bool BlockFailureHappened()
{
    g_failing = 0;
    return g_failed.load();
}

}  // namespace command_test

extern "C" void* __real_calloc(std::size_t count, std::size_t size);
// memory::TakeBlock(std::size_t), by its linker name.
extern "C" memory::Block __real__ZN6memory9TakeBlockEm(std::size_t bytes);
extern "C" int __real_shmget(key_t key, std::size_t size, int flags);

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size)
{
    // The division rules out a wrapped product, which could equal the armed size by chance;
    // calloc(2, 8) matches an armed 16.
    if (count != 0 && size <= SIZE_MAX / count && command_test::Fails(count * size))
        return nullptr;
    return __real_calloc(count, size);
}

extern "C" memory::Block __wrap__ZN6memory9TakeBlockEm(std::size_t bytes)
{
    if (command_test::Fails(bytes))
        return {};
    return __real__ZN6memory9TakeBlockEm(bytes);
}

extern "C" int __wrap_shmget(key_t key, std::size_t size, int flags)
{
    if (command_test::Fails(size))
        return -1;
    return __real_shmget(key, size, flags);
}
