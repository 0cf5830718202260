/*
 * Finds out in two steps whether the X server can use this process's memory. AskAboutSharedMemory
 * sends the version query without waiting, and SharedMemoryOffered takes the reply on its first
 * call and keeps the result for the life of the process. When the question was not sent, or its
 * reply is null, both flags stay false.
 */
#include "x11/display/x11_shared_memory_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_server_extensions.h"

namespace x11 {

namespace {

xcb_shm_query_version_cookie_t g_question{};
bool g_asked = false;

// Whether the connection could reach a server on this machine: a local socket, or the loopback.
bool CouldBeLocal(const Connection& c)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(ConnectionNumber(c.display), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return true;  // not a socket we can name: let the first attach tell
    switch (peer.ss_family) {
    case AF_UNIX: return true;
    case AF_INET: {
        const auto* inet = reinterpret_cast<const sockaddr_in*>(&peer);
        // The whole 127 block counts as loopback: in host order 0x7F000001 >> 24 is 127.
        return (ntohl(inet->sin_addr.s_addr) >> 24) == 127;
    }
    case AF_INET6: {
        const auto* inet6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        if (IN6_IS_ADDR_LOOPBACK(&inet6->sin6_addr))
            return true;
        // An IPv4 peer seen through an IPv6 socket has its four bytes at 12 to 15, so byte 12 is
        // the one to compare with 127.
        return IN6_IS_ADDR_V4MAPPED(&inet6->sin6_addr) && inet6->sin6_addr.s6_addr[12] == 127;
    }
    default: return false;
    }
}

}  // namespace

void AskAboutSharedMemory(Connection& c)
{
    if (Extension(c, &xcb_shm_id) == nullptr || !CouldBeLocal(c))
        return;
    g_question = xcb_shm_query_version(c.xcb);
    g_asked = true;
}

const SharedMemoryOffer& SharedMemoryOffered(Connection& c)
{
    // The initializer runs once, so the reply is taken once; a call made before the question was
    // sent would fix the answer at false.
    static const SharedMemoryOffer offer = [&c] {
        SharedMemoryOffer answer;
        if (!g_asked)
            return answer;
        xcb_shm_query_version_reply_t* reply = xcb_shm_query_version_reply(c.xcb, g_question, nullptr);
        if (reply != nullptr) {
            answer.segments = true;
            answer.pixmaps = reply->shared_pixmaps != 0 && reply->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
        }
        std::free(reply);
        return answer;
    }();
    return offer;
}

}  // namespace x11
