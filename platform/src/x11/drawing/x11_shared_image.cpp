#include "x11/drawing/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <vector>

#include "memory/reused_blocks.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/display/x11_shared_memory_support.h"

namespace x11 {

namespace {

// Once an attach has been refused (a link the server cannot share over), we stop trying.
bool g_unusable = false;

// The answer to a checked request: waited for, or taken only if it has come (nothing if not yet).
// An answer that is no error is known only once a later one has come, which waiting asks for.
enum class Answer { NotYet, Done, Error };
Answer AnswerTo(xcb_connection_t* connection, xcb_void_cookie_t cookie, bool wait)
{
    xcb_generic_error_t* error = nullptr;
    if (wait) {
        error = xcb_request_check(connection, cookie);
    } else {
        void* reply = nullptr;
        if (xcb_poll_for_reply(connection, cookie.sequence, &reply, &error) == 0)
            return Answer::NotYet;
        std::free(reply);
    }
    std::free(error);
    return error != nullptr ? Answer::Error : Answer::Done;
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
    return !g_unusable && SharedMemoryOffered(Open()).segments;
}

bool SharedPixmapsUsable()
{
    return SharedMemoryUsable() && SharedMemoryOffered(Open()).pixmaps && Open().format.isBgrx32;
}

std::unique_ptr<SharedSegment> TakeSharedSegment(std::size_t bytes)
{
    if (bytes == 0 || !SharedMemoryUsable())
        return nullptr;
    // A kept segment whose refusal has come (one made ahead, whose answer no block has waited for)
    // says that none will do: the block goes by plain requests from the start.
    auto& kept = Kept();
    for (auto it = kept.begin(); it != kept.end();) {
        (*it)->TakeAnswersCome();
        it = (*it)->KnownRefused() ? kept.erase(it) : it + 1;
    }
    if (!SharedMemoryUsable())
        return nullptr;
    // A kept segment serves a block of at least half its size: more would hold on to memory that
    // a block of its own size needs.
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
    // Xlib's shared-memory calls (XShmGetImage, XShmPutImage) name the segment by this id; the
    // connection hands out ids to xcb and Xlib alike.
    segment->m_info.shmseg = xcb_generate_id(c.xcb);
    segment->m_attach = xcb_shm_attach_checked(c.xcb, static_cast<xcb_shm_seg_t>(segment->m_info.shmseg),
                                               static_cast<std::uint32_t>(segment->m_info.shmid), 0);
    segment->m_attachSent = true;
    return segment;
}

void GiveBackSharedSegment(std::unique_ptr<SharedSegment> segment)
{
    // One the server is known to have refused is of no use to the next block; one whose answer
    // has not been taken yet is taken when the next block goes through it.
    if (segment == nullptr || segment->KnownRefused())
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
        if (m_attachSent) {
            // Checked, and the answer dropped: a segment the server refused has nothing to detach,
            // and says so with an error that is nobody's. The server's side goes when it reads
            // this; ours at once, and the system removes the segment when both have.
            Connection& c = Open();
            if (!m_attachAnswered)
                xcb_discard_reply(c.xcb, m_attach.sequence);
            xcb_discard_reply(c.xcb, xcb_shm_detach_checked(c.xcb, static_cast<xcb_shm_seg_t>(m_info.shmseg)).sequence);
            xcb_flush(c.xcb);
        }
    }
    if (m_info.shmaddr != nullptr)
        shmdt(m_info.shmaddr);
}

void SharedSegment::FreePixmap()
{
    if (m_pixmap != 0) {
        // A pixmap the server may have refused: the same as for the segment.
        Connection& c = Open();
        if (!m_pixmapAnswered)
            xcb_discard_reply(c.xcb, m_pixmapMade.sequence);
        xcb_discard_reply(c.xcb, xcb_free_pixmap_checked(c.xcb, static_cast<xcb_pixmap_t>(m_pixmap)).sequence);
    }
    m_pixmap = 0;
    m_pixmapAnswered = true;
    m_pixmapWidth = m_pixmapHeight = 0;
}

Pixmap SharedSegment::PixmapOf(int width, int height)
{
    if (m_refused)
        return 0;
    if (m_pixmap != 0 && m_pixmapWidth == width && m_pixmapHeight == height)
        return m_pixmap;
    FreePixmap();
    if (!SharedPixmapsUsable() || width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > m_bytes)
        return 0;
    Connection& c = Open();
    const auto pixmap = static_cast<Pixmap>(xcb_generate_id(c.xcb));
    m_pixmapMade = xcb_shm_create_pixmap_checked(
        c.xcb, static_cast<xcb_pixmap_t>(pixmap), static_cast<xcb_drawable_t>(c.root),
        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
        static_cast<std::uint8_t>(c.format.depth), static_cast<xcb_shm_seg_t>(m_info.shmseg), 0);
    m_pixmapAnswered = false;
    m_pixmap = pixmap;
    m_pixmapWidth = width;
    m_pixmapHeight = height;
    return m_pixmap;
}

void SharedSegment::MakePages()
{
    if (m_pagesMade)
        return;
    m_pagesMade = true;
    memory::PrepareFreshPages(m_info.shmaddr, m_bytes);
}

void SharedSegment::MakeServerPages(int width, int height)
{
    const Pixmap pixmap = PixmapOf(width, height);
    if (pixmap == 0)
        return;
    Connection& c = Open();
    // Checked, and the answers dropped: a segment the server refused has no pixmap to fill, and
    // its errors must not reach an error trap a later press has open.
    const auto gc = static_cast<xcb_gcontext_t>(xcb_generate_id(c.xcb));
    xcb_discard_reply(c.xcb,
                      xcb_create_gc_checked(c.xcb, gc, static_cast<xcb_drawable_t>(pixmap), 0, nullptr).sequence);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    xcb_discard_reply(
        c.xcb, xcb_poly_fill_rectangle_checked(c.xcb, static_cast<xcb_drawable_t>(pixmap), gc, 1, &all).sequence);
    xcb_discard_reply(c.xcb, xcb_free_gc_checked(c.xcb, gc).sequence);
    xcb_flush(c.xcb);
}

void SharedSegment::TakeAnswers(bool wait)
{
    Connection& c = Open();
    if (m_attachSent && !m_attachAnswered) {
        const Answer answer = AnswerTo(c.xcb, m_attach, wait);
        m_attachAnswered = answer != Answer::NotYet;
        if (answer == Answer::Error) {
            m_refused = true;
            g_unusable = true;
        }
    }
    if (m_pixmap != 0 && !m_pixmapAnswered) {
        const Answer answer = AnswerTo(c.xcb, m_pixmapMade, wait);
        m_pixmapAnswered = answer != Answer::NotYet;
        if (answer == Answer::Error) {
            m_pixmap = 0;  // there is none to free
            m_pixmapWidth = m_pixmapHeight = 0;
            m_refused = true;
        }
    }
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
    shared->m_segment->MakePages();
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
    return !trap.Failed() && ok != 0 && !m_segment->Refused();
}

bool SharedImage::Put(Drawable drawable, GC gc, int x, int y)
{
    Connection& c = Open();
    ErrorTrap trap(c.display);
    XShmPutImage(c.display, drawable, gc, m_image, 0, 0, x, y, static_cast<unsigned>(m_image->width),
                 static_cast<unsigned>(m_image->height), False);
    // The memory must not change before the server has read it: Failed() waits for that.
    return !trap.Failed() && !m_segment->Refused();
}

}  // namespace x11
