#include "x11/drawing/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"

namespace x11 {

namespace {

// Once an attach has failed (a remote connection, or a server that refuses), we stop trying.
bool g_unusable = false;

struct Support {
    bool present = false;
    bool pixmaps = false;
};

const Support& Supported()
{
    static const Support support = [] {
        Support s;
        Connection& c = Open();
        int major = 0, minor = 0;
        Bool pixmaps = False;
        // The extension first: asking a server without it for its version prints a warning.
        s.present =
            XShmQueryExtension(c.display) == True && XShmQueryVersion(c.display, &major, &minor, &pixmaps) == True;
        s.pixmaps = s.present && pixmaps == True && XShmPixmapFormat(c.display) == ZPixmap && c.format.isBgrx32;
        return s;
    }();
    return support;
}

// Segments given back, the most recent last. Two cover a program that alternates between two
// bitmaps; a third given back removes the oldest. Never destroyed: at exit the server may be gone
// already, and the system detaches and removes what is left with the process.
constexpr std::size_t kKeptSegments = 2;
std::vector<std::unique_ptr<SharedSegment>>& Kept()
{
    static auto* kept = new std::vector<std::unique_ptr<SharedSegment>>;
    return *kept;
}

}  // namespace

bool SharedMemoryUsable()
{
    return !g_unusable && Supported().present;
}

bool SharedPixmapsUsable()
{
    return SharedMemoryUsable() && Supported().pixmaps;
}

std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes)
{
    if (bytes == 0 || !SharedMemoryUsable())
        return nullptr;
    // A kept segment serves a block of at least half its size: more would hold on to memory that
    // a block of its own size needs.
    auto& kept = Kept();
    for (auto it = kept.end(); it != kept.begin();) {
        --it;
        if ((*it)->Bytes() >= bytes && (*it)->Bytes() / 2 <= bytes) {
            std::unique_ptr<SharedSegment> segment = std::move(*it);
            kept.erase(it);
            return segment;
        }
    }

    Connection& c = Open();
    std::unique_ptr<SharedSegment> segment(new SharedSegment);
    segment->m_info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->m_info.shmid < 0)
        return nullptr;
    segment->m_info.shmaddr = static_cast<char*>(shmat(segment->m_info.shmid, nullptr, 0));
    // Marked for removal as soon as we have it attached: Linux lets the server attach a marked
    // segment still, and the system removes it when the last side detaches, however either ends.
    // Only our own death between shmget and here can leave it behind.
    shmctl(segment->m_info.shmid, IPC_RMID, nullptr);
    if (segment->m_info.shmaddr == reinterpret_cast<char*>(-1)) {
        segment->m_info.shmaddr = nullptr;
        return nullptr;
    }
    segment->m_bytes = bytes;
    segment->m_info.readOnly = False;
    {
        ErrorTrap trap(c.display);
        XShmAttach(c.display, &segment->m_info);
        if (trap.Failed()) {
            g_unusable = true;
            return nullptr;
        }
    }
    segment->m_attached = true;
    return segment;
}

void GiveBackSharedSegment(std::unique_ptr<SharedSegment> segment)
{
    if (segment == nullptr)
        return;
    auto& kept = Kept();
    kept.push_back(std::move(segment));
    if (kept.size() > kKeptSegments)
        kept.erase(kept.begin());
}

SharedSegment::~SharedSegment()
{
    if (IsOpen()) {
        FreePixmap();
        if (m_attached) {
            Connection& c = Open();
            XShmDetach(c.display, &m_info);
            XSync(c.display, False);
        }
    }
    if (m_info.shmaddr != nullptr)
        shmdt(m_info.shmaddr);
}

void SharedSegment::FreePixmap()
{
    if (m_pixmap != 0)
        XFreePixmap(Open().display, m_pixmap);
    m_pixmap = 0;
    m_pixmapWidth = m_pixmapHeight = 0;
}

Pixmap SharedSegment::PixmapOf(int width, int height)
{
    if (m_pixmap != 0 && m_pixmapWidth == width && m_pixmapHeight == height)
        return m_pixmap;
    FreePixmap();
    if (!SharedPixmapsUsable() || width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > m_bytes)
        return 0;
    Connection& c = Open();
    ErrorTrap trap(c.display);
    const Pixmap pixmap = XShmCreatePixmap(c.display, c.root, m_info.shmaddr, &m_info, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), static_cast<unsigned>(c.format.depth));
    if (trap.Failed()) {
        if (pixmap != 0)
            XFreePixmap(c.display, pixmap);
        return 0;
    }
    m_pixmap = pixmap;
    m_pixmapWidth = width;
    m_pixmapHeight = height;
    return m_pixmap;
}

std::unique_ptr<SharedImage> SharedImage::Create(int width, int height)
{
    if (width <= 0 || height <= 0 || !SharedMemoryUsable())
        return nullptr;
    Connection& c = Open();
    std::unique_ptr<SharedImage> shared(new SharedImage);
    XShmSegmentInfo info{};
    shared->m_image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.format.depth), ZPixmap, nullptr,
                                      &info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (shared->m_image == nullptr)
        return nullptr;
    shared->m_segment =
        TakeSharedSegment(static_cast<std::size_t>(shared->m_image->bytes_per_line) * static_cast<std::size_t>(height));
    if (shared->m_segment == nullptr)
        return nullptr;
    shared->m_image->data = shared->m_segment->Address();
    shared->m_image->obdata = reinterpret_cast<char*>(shared->m_segment->Info());
    return shared;
}

SharedImage::~SharedImage()
{
    if (m_image != nullptr) {
        m_image->data = nullptr;  // the segment is not the image's to free
        XDestroyImage(m_image);
    }
    GiveBackSharedSegment(std::move(m_segment));
}

bool SharedImage::Get(Drawable drawable, int x, int y)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    const Status ok = XShmGetImage(c.display, drawable, m_image, x, y, AllPlanes);
    return !trap.Failed() && ok != 0;
}

bool SharedImage::Put(Drawable drawable, GC gc, int x, int y)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    XShmPutImage(c.display, drawable, gc, m_image, 0, 0, x, y, static_cast<unsigned>(m_image->width),
                 static_cast<unsigned>(m_image->height), False);
    // The memory must not change before the server has read it: Failed() waits for that.
    return !trap.Failed();
}

}  // namespace x11
