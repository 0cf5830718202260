/*
 * Picks where a bitmap's pixels live and gives them back the same way: small ones come from
 * calloc, large ones from a shared segment if the server makes a pixmap over it, else from a
 * reused block.
 */
#include "winapi/gdi/dib_memory.h"

#include <cstdlib>

Pixmap DibMemory::SharedPixmap()
{
    return shared != nullptr ? shared->PixmapOf(width, height) : 0;
}

std::unique_ptr<DibMemory> TakeDibMemory(int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto memory = std::make_unique<DibMemory>();
    memory->width = width;
    memory->height = height;
    if (bytes < memory::kReusedBlockThreshold) {
        memory->bits = static_cast<std::uint32_t*>(std::calloc(bytes / 4, 4));
        return memory->bits != nullptr ? std::move(memory) : nullptr;
    }
    if (x11::SharedPixmapsUsable()) {
        memory->shared = x11::TakeSharedSegment(bytes);
        // SharedPixmap reads width and height, so both must be set by now.
        if (memory->shared != nullptr && memory->SharedPixmap() != 0) {
            memory->bits = reinterpret_cast<std::uint32_t*>(memory->shared->Address());
            return memory;
        }
        x11::GiveBackSharedSegment(std::move(memory->shared));
    }
    memory->block = memory::TakeBlock(bytes);
    memory->bits = static_cast<std::uint32_t*>(memory->block.address);
    return memory->bits != nullptr ? std::move(memory) : nullptr;
}

DibMemory::~DibMemory()
{
    // The order mirrors TakeDibMemory; bits is freed only when neither holder owns it, and free
    // accepts null.
    if (shared != nullptr)
        x11::GiveBackSharedSegment(std::move(shared));
    else if (block.address != nullptr)
        memory::GiveBackBlock(block);
    else
        std::free(bits);
}
