/*
 * Records which clients ask for the input focus, directly or by a _NET_ACTIVE_WINDOW message,
 * through the X server's RECORD extension. One connection controls the recording and a second
 * receives the data. Recorded requests reach the callback when Requests processes the replies, and
 * the callback appends them to a list that both share. If the recording cannot be set up, the list
 * stays empty.
 */
#include "x11_request_watch.h"

#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>

namespace testing_x11 {

namespace {

// Copies the bytes, as they need not be aligned for a 32-bit read, and swaps them for a client of
// the other byte order.
std::uint32_t Card32(const unsigned char* bytes, bool swapped)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return swapped ? __builtin_bswap32(value) : value;
}

}  // namespace

struct FocusRequestWatch::Seen {
    Atom activeWindow = 0;
    std::vector<FocusRequest> requests;
};

namespace {

void Intercept(XPointer closure, XRecordInterceptData* data)
{
    auto* seen = reinterpret_cast<FocusRequestWatch::Seen*>(closure);
    const unsigned char* bytes = data->data;
    const bool swapped = data->client_swapped != 0;
    if (data->category == XRecordFromClient && bytes != nullptr) {
        // data_len counts 4-byte units: a SetInputFocus request has 3, so 12 bytes, with the
        // window at 4 and the time at 8.
        const std::size_t length = data->data_len * 4;
        if (bytes[0] == X_SetInputFocus && length >= 12) {
            seen->requests.push_back(
                FocusRequest{data->id_base, false, Card32(bytes + 4, swapped), Card32(bytes + 8, swapped)});
        } else if (bytes[0] == X_SendEvent && length >= 44) {
            // destination, event mask, then the 32 bytes of the event: a ClientMessage's type,
            // format, sequence number, window, message type and data.
            const unsigned char* event = bytes + 12;
            // The top bit of the type only marks an event as sent by a client, so it is masked off
            // before comparing.
            if ((event[0] & 0x7F) == ClientMessage && event[1] == 32 &&
                Card32(event + 8, swapped) == seen->activeWindow) {
                FocusRequest request{data->id_base, true, Card32(event + 4, swapped), Card32(event + 16, swapped)};
                request.source = static_cast<long>(Card32(event + 12, swapped));
                request.active = Card32(event + 20, swapped);
                seen->requests.push_back(request);
            }
        }
    }
    // Each piece of data must be freed here, including those that are not client requests.
    XRecordFreeData(data);
}
}  // namespace

FocusRequestWatch::FocusRequestWatch() : m_seen(new Seen)
{
    m_control = XOpenDisplay(nullptr);
    m_data = XOpenDisplay(nullptr);
    if (m_control == nullptr || m_data == nullptr)
        return;
    int major = 0, minor = 0;
    if (XRecordQueryVersion(m_control, &major, &minor) == 0)
        return;
    m_seen->activeWindow = XInternAtom(m_control, "_NET_ACTIVE_WINDOW", False);
    XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
    if (ranges[0] == nullptr || ranges[1] == nullptr)
        return;
    // Two ranges, because a single one from the lower to the higher request code would record all
    // the requests between them too.
    ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_SendEvent;
    ranges[1]->core_requests.first = ranges[1]->core_requests.last = X_SetInputFocus;
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_control, XRecordFromClientTime, &clients, 1, ranges, 2);
    XFree(ranges[0]);
    XFree(ranges[1]);
    if (m_context == 0)
        return;
    // The other connection is about to use the context, so the server must have created it first.
    XSync(m_control, False);
    if (XRecordEnableContextAsync(m_data, m_context, Intercept, reinterpret_cast<XPointer>(m_seen)) == 0) {
        XRecordFreeContext(m_control, m_context);
        m_context = 0;
    }
}

FocusRequestWatch::~FocusRequestWatch()
{
    if (m_context != 0) {
        // Stopped from the control connection, since the data connection is taken up by the
        // recording.
        XRecordDisableContext(m_control, m_context);
        XSync(m_control, False);
        XRecordFreeContext(m_control, m_context);
    }
    if (m_data != nullptr)
        XCloseDisplay(m_data);
    if (m_control != nullptr)
        XCloseDisplay(m_control);
    delete m_seen;
}

// The high bits of a resource's id name the client that created it, so the result can be compared
// with a recorded request's id base.
XID FocusRequestWatch::ClientOf(Window window) const
{
    return window & XRecordIdBaseMask(m_control);
}

std::vector<FocusRequest> FocusRequestWatch::Requests()
{
    if (m_context != 0) {
        // Whatever the server has handled before this round trip has been recorded by now.
        XSync(m_control, False);
        // Runs Intercept for what has arrived, without waiting for more.
        XRecordProcessReplies(m_data);
    }
    return m_seen->requests;
}

}  // namespace testing_x11
