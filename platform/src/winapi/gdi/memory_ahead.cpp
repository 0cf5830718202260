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

bool g_made = false;

}  // namespace

bool MakeMemoryAhead()
{
    if (g_made)
        return true;
    g_made = true;
    const x11::Connection& c = x11::Open();
    if (c.width <= 0 || c.height <= 0)
        return false;
    const auto rowBytes = static_cast<std::size_t>(c.width) * 4;
    const int height =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(c.height), kMostBytesAhead / rowBytes));
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);

    // The bitmap's memory first: a shared segment is attached and its pixmap made by requests that
    // the server works on while we make the pixel block.
    std::unique_ptr<DibMemory> bitmap = TakeDibMemory(c.width, height);
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the program's operator new is the sanitizer's, which takes nothing
    // from the kept blocks.
    const bool pixels = true;
#else
    // The program's blocks carry a header of the allocator's: a page covers it.
    const bool pixels = memory::MakeBlockAhead(bytes + static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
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
