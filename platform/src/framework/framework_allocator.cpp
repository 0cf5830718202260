// The framework's allocator: operator new and delete for the whole program. Small blocks come from
// malloc. Large ones, such as the Test command's pixel block, are kept when freed and handed out
// again (memory/reused_blocks.h): a press of Test then finds its pixel block's pages already
// there instead of faulting each one in afresh.
//
// Every block starts with a header that says where it came from, so delete needs no size. The
// header is as large as the alignment new promises, so the block after it keeps that alignment.
//
// Under AddressSanitizer its own operator new stays, so that it still sees every misuse of the
// program's blocks.

#if !defined(__SANITIZE_ADDRESS__)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "memory/reused_blocks.h"

namespace {

constexpr std::size_t kHeaderBytes = __STDCPP_DEFAULT_NEW_ALIGNMENT__ > 16 ? __STDCPP_DEFAULT_NEW_ALIGNMENT__ : 16;
constexpr std::uint64_t kFromMalloc = 0x6D616C6C6F630000u;

struct Header {
    std::uint64_t origin;  // kFromMalloc, or the reused block's size in bytes
    std::uint64_t unused;
};
static_assert(sizeof(Header) <= kHeaderBytes);

void* Allocate(std::size_t bytes) noexcept
{
    if (bytes > SIZE_MAX - kHeaderBytes)
        return nullptr;
    const std::size_t total = bytes + kHeaderBytes;
    char* start = nullptr;
    std::uint64_t origin = kFromMalloc;
    if (total >= memory::kReusedBlockThreshold) {
        const memory::Block block = memory::TakeBlock(total);
        start = static_cast<char*>(block.address);
        origin = block.bytes;
    } else {
        start = static_cast<char*>(std::malloc(total));
    }
    if (start == nullptr)
        return nullptr;
    reinterpret_cast<Header*>(start)->origin = origin;
    return start + kHeaderBytes;
}

void Free(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    char* start = static_cast<char*>(pointer) - kHeaderBytes;
    const std::uint64_t origin = reinterpret_cast<Header*>(start)->origin;
    if (origin == kFromMalloc)
        std::free(start);
    else
        memory::GiveBackBlock({start, static_cast<std::size_t>(origin)});
}

void* AllocateOrThrow(std::size_t bytes)
{
    for (;;) {
        if (void* pointer = Allocate(bytes))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t bytes)
{
    return AllocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes)
{
    return AllocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
void operator delete(void* pointer) noexcept
{
    Free(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    Free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    Free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Free(pointer);
}

#endif
