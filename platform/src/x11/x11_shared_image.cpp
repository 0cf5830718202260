#include "x11/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "x11/x11_connection.h"
#include "x11/x11_error_trap.h"

namespace x11 {

namespace {

// Once an attach has failed (a remote connection, or a server that refuses), we stop trying.
bool g_unusable = false;

bool ExtensionPresent(Display* display)
{
    static const bool present = XShmQueryExtension(display) == True;
    return present;
}

}  // namespace

std::unique_ptr<SharedImage> SharedImage::Create(int width, int height)
{
    Connection& c = Open();
    if (g_unusable || width <= 0 || height <= 0 || !ExtensionPresent(c.display))
        return nullptr;
    std::unique_ptr<SharedImage> shared(new SharedImage);
    shared->m_segment.shmid = -1;
    shared->m_segment.shmaddr = reinterpret_cast<char*>(-1);
    shared->m_image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.format.depth), ZPixmap, nullptr,
                                      &shared->m_segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (shared->m_image == nullptr)
        return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(shared->m_image->bytes_per_line) * static_cast<std::size_t>(height);
    shared->m_segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared->m_segment.shmid < 0)
        return nullptr;
    shared->m_segment.shmaddr = static_cast<char*>(shmat(shared->m_segment.shmid, nullptr, 0));
    if (shared->m_segment.shmaddr == reinterpret_cast<char*>(-1))
        return nullptr;
    shared->m_image->data = shared->m_segment.shmaddr;
    shared->m_segment.readOnly = False;
    {
        ErrorTrap trap(c.display);
        XShmAttach(c.display, &shared->m_segment);
        if (trap.Failed()) {
            g_unusable = true;
            return nullptr;
        }
    }
    shared->m_attached = true;
    // Marked for removal now: it goes when both sides have detached, even if we are killed.
    shmctl(shared->m_segment.shmid, IPC_RMID, nullptr);
    return shared;
}

SharedImage::~SharedImage()
{
    Connection& c = Open();
    if (m_attached) {
        XShmDetach(c.display, &m_segment);
        XSync(c.display, False);
    }
    if (m_segment.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(m_segment.shmaddr);
    if (m_segment.shmid >= 0 && !m_attached)
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
    if (m_image != nullptr) {
        m_image->data = nullptr;  // the segment is not the image's to free
        XDestroyImage(m_image);
    }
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
