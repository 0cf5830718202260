#include "memory/reused_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

namespace memory {

namespace {

// The blocks given back, oldest first: at most four, which cover a press of the Test command (its
// pixel block, and the bitmap's bits where the server cannot share memory) twice over, and at most
// this much memory in all, so that large pictures of different sizes in turn do not hold on to
// more than two of the largest a bitmap may be.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = std::size_t{512} << 20;

struct Kept {
    std::mutex mutex;
    std::array<Block, kKeptBlocks> blocks{};
    std::size_t count = 0;
    std::size_t bytes = 0;
};

Kept& TheKept()
{
    // Never destroyed: operator delete may run during exit. Nor made with operator new, which is
    // the framework's allocator, itself a taker of these blocks.
    alignas(Kept) static unsigned char storage[sizeof(Kept)];
    static Kept* kept = ::new (static_cast<void*>(storage)) Kept;
    return *kept;
}

std::size_t PageRounded(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Large pages are made only where a whole one lies inside the mapping and starts at a multiple of
// its size: a block of at least one is placed to start at such a multiple, in a mapping a large
// page longer whose ends are given back at once. Where the address space has no room for the
// longer mapping, the block is mapped where it falls.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

void* Map(std::size_t bytes)
{
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped != MAP_FAILED ? mapped : nullptr;
}

void* MapAligned(std::size_t bytes)
{
    if (bytes < kLargePage || bytes + kLargePage < bytes)
        return Map(bytes);
    void* mapped = Map(bytes + kLargePage);
    if (mapped == nullptr)
        return Map(bytes);
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + bytes + kLargePage;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void PrepareFreshPages(void* address, std::size_t bytes)
{
    // Large pages where the system gives them on request: a fault maps 2 MiB at once.
    madvise(address, bytes, MADV_HUGEPAGE);
    // And every page now, in one call: a first touch of each would cost a fault apiece, which is
    // more than the zeroing the system does either way. Where the system cannot (an older
    // kernel, no memory to spare now), the pages come as they are touched, as before.
    madvise(address, bytes, MADV_POPULATE_WRITE);
}

Block TakeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return {};
    const std::size_t rounded = PageRounded(bytes);
    if (rounded < bytes)
        return {};
    {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        // The newest that fits and is at most twice the size: a larger one stays for a larger
        // block rather than be held by a small one.
        for (std::size_t i = kept.count; i-- > 0;) {
            const Block block = kept.blocks[i];
            if (block.bytes >= rounded && block.bytes / 2 <= rounded) {
                for (std::size_t j = i + 1; j < kept.count; ++j)
                    kept.blocks[j - 1] = kept.blocks[j];
                --kept.count;
                kept.bytes -= block.bytes;
                return block;
            }
        }
    }
    void* address = MapAligned(rounded);
    if (address == nullptr)
        return {};
    PrepareFreshPages(address, rounded);
    return {address, rounded};
}

void GiveBackBlock(Block block)
{
    if (block.address == nullptr)
        return;
    if (block.bytes > kKeptBytes) {
        munmap(block.address, block.bytes);
        return;
    }
    std::array<Block, kKeptBlocks> dropped{};
    std::size_t droppedCount = 0;
    {
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        while (kept.count == kKeptBlocks || kept.bytes + block.bytes > kKeptBytes) {
            dropped[droppedCount++] = kept.blocks[0];
            kept.bytes -= kept.blocks[0].bytes;
            for (std::size_t j = 1; j < kept.count; ++j)
                kept.blocks[j - 1] = kept.blocks[j];
            --kept.count;
        }
        kept.blocks[kept.count++] = block;
        kept.bytes += block.bytes;
    }
    for (std::size_t i = 0; i < droppedCount; ++i)
        munmap(dropped[i].address, dropped[i].bytes);
}

}  // namespace memory
