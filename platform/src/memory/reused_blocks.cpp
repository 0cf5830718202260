#include "memory/reused_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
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

}  // namespace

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
    void* address = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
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
