#include "winapi/gdi/memory_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "memory/reused_blocks.h"
#include "winapi/gdi/dib_memory.h"
#include "x11/connection/x11_connection.h"
#include "x11/drawing/x11_shared_image.h"

namespace {

// A screen of several monitors side by side gets no more than a large monitor's picture.
constexpr std::size_t kMostBytesAhead = std::size_t{3840} * 2160 * 4;

}  // namespace

bool MakeMemoryAhead()
{
    const x11::Connection& c = x11::Open();
    if (c.width <= 0 || c.height <= 0)
        return false;
    const auto rowBytes = static_cast<std::size_t>(c.width) * 4;
    const int height =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(c.height), kMostBytesAhead / rowBytes));
    [[maybe_unused]] const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);

    // The bitmap's memory first: a shared segment is attached and its pixmap made by requests that
    // the server works on while we make the pixel block.
    std::unique_ptr<DibMemory> bitmap = TakeDibMemory(c.width, height);
    XFlush(c.display);
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the program's operator new is the sanitizer's, which takes nothing
    // from the kept blocks.
    const bool pixels = true;
#else
    // Taken and given back: kept from now on for the first block of about its size (or, kept
    // already, given back as it was). The program's blocks carry a header of the allocator's,
    // which a page covers.
    const memory::Block block = memory::TakeBlock(bytes + static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    memory::GiveBackBlock(block);
    const bool pixels = block.address != nullptr;
#endif
    if (bitmap != nullptr && bitmap->shared != nullptr) {
        // A server that refused the segment (a link it cannot share over) has said so by now when
        // it is near; then our side's pages are not made for nothing.
        bitmap->shared->TakeAnswersCome();
        if (!bitmap->shared->KnownRefused()) {
            bitmap->shared->MakeServerPages(c.width, height);
            bitmap->shared->MakePages();
        }
    }
    // Given back, and kept for the first bitmap of about its size.
    const bool bits = bitmap != nullptr;
    bitmap.reset();
    return bits && pixels;
}
