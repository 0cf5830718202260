#include "counted_heap_blocks.h"

#include <cerrno>
#include <cstddef>

#include "address_sanitizer.h"

namespace command_test {
namespace {

// Plain thread-locals of the executable: reading them never allocates, as it must not inside malloc.
thread_local bool t_counting = false;
thread_local long t_net = 0;

}  // namespace

CountedHeapBlocks::CountedHeapBlocks()
{
    t_net = 0;
    t_counting = true;
}

CountedHeapBlocks::~CountedHeapBlocks()
{
    t_counting = false;
}

long CountedHeapBlocks::Net() const
{
    return t_net;
}

#ifdef QUARRIN_TEST_ASAN
bool CountedHeapBlocks::Counted()
{
    return false;
}
#else
bool CountedHeapBlocks::Counted()
{
    return true;
}
#endif

}  // namespace command_test

#ifndef QUARRIN_TEST_ASAN
// The C library's allocator under its own names. Every library the process loads (Xlib, Xft, the
// C++ runtime's operator new) finds the malloc of the executable first, so all of them are seen.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

void* Noted(void* block)
{
    if (block != nullptr && command_test::t_counting) {
        ++command_test::t_net;
    }
    return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size)
{
    return Noted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size)
{
    return Noted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size)
{
    if (block == nullptr) {
        return Noted(__libc_realloc(nullptr, size));
    }
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size == 0 && command_test::t_counting) {
        --command_test::t_net;  // a size of 0 frees the block
    }
    return moved;
}

void free(void* block)
{
    if (block != nullptr && command_test::t_counting) {
        --command_test::t_net;
    }
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return Noted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return Noted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = Noted(block);
    return 0;
}

}  // extern "C"
#endif
