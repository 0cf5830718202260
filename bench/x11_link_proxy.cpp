/*
 * Relays X11 connections through a forked child that delays the bytes and records the protocol
 * traffic in memory shared with the parent. Start opens the listening socket and the mapping
 * before it forks, so both processes have them. In the child, Serve reads chunks, queues them with
 * a due time and lets Framing follow the packet boundaries, then writes out what has come due.
 * Framing observes the bytes and never changes them. The parent reads the results through Events,
 * Connections and WaitForQuiet while the child runs.
 */
#include "x11_link_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "child_process.h"
#include "now_ns.h"

namespace bench_x11 {

namespace {

// The event table has a fixed size because it is mapped once, before the fork; Note drops events
// once all 524288 places are taken.
constexpr std::uint64_t kCapacity = 1u << 19;
constexpr int kX11TcpPort = 6000;

}  // namespace

// The child writes here and the parent reads. Entries below count are complete; those at or above
// it must not be read.
struct LinkProxy::Shared {
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::int64_t> lastActivityNs{0};
    std::atomic<std::uint32_t> connections{0};
    LinkEvent events[kCapacity];
};

namespace {

// Needs a single writer, which the child's one loop is, so count can be loaded relaxed. The
// release store comes after the event is written, so a reader that acquires the new count also
// sees the event.
void Note(LinkProxy::Shared* shared, const LinkEvent& event)
{
    const std::uint64_t at = shared->count.load(std::memory_order_relaxed);
    if (at >= kCapacity)
        return;
    shared->events[at] = event;
    shared->count.store(at + 1, std::memory_order_release);
}

// Reads an unsigned number in the client's byte order: bytes 01 02 give 0x0201 when little-endian
// and 0x0102 when big-endian. The size may be at most 4.
std::uint32_t Card(const std::uint8_t* bytes, int size, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(bytes[bigEndian ? size - 1 - i : i]) << (8 * i);
    return value;
}

// Rounds up to a multiple of 4, the protocol's padding: 5 becomes 8, and 8 stays 8.
std::uint64_t Padded(std::uint64_t bytes)
{
    return (bytes + 3) & ~std::uint64_t{3};
}

// One connection's two byte streams, framed as they pass.
struct Framing {
    std::uint32_t connection = 0;
    bool bigEndian = false;
    std::uint64_t sent = 0;  // the sequence number of the last request the client sent

    bool clientSetUp = false;
    std::vector<std::uint8_t> clientHead;
    // Body bytes still to pass over before the next header begins. Together with clientHead this
    // lets a packet be split across reads at any byte.
    std::uint64_t clientSkip = 0;

    bool serverSetUp = false;
    std::vector<std::uint8_t> serverHead;
    std::uint64_t serverSkip = 0;

    // The full sequence number of a 16-bit one the server sent back: the latest request sent
    // with those low bits.
    std::uint64_t Widen(std::uint32_t low) const
    {
        // With sent at 0x10002, a low part of 0xFFFF first gives 0x1FFFF, which is not sent yet,
        // so it drops to 0xFFFF. The second test below keeps the subtraction from going under
        // zero. The result holds while the answered request is fewer than 65536 behind the last
        // one.
        std::uint64_t full = (sent & ~std::uint64_t{0xFFFF}) | low;
        if (full > sent && full >= 0x10000)
            full -= 0x10000;
        return full;
    }

    // Alternates between collecting a header and skipping its body until the chunk is used up,
    // keeping unfinished state for the next call. Every packet whose header completes in this
    // chunk gets the same time ns.
    void FromClient(const std::uint8_t* bytes, std::size_t size, std::int64_t ns, LinkProxy::Shared* shared)
    {
        for (;;) {
            if (clientSkip > 0) {
                if (size == 0)
                    return;
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(clientSkip, size));
                clientSkip -= take;
                bytes += take;
                size -= take;
                continue;
            }
            // The set-up is 12 bytes and then the authorization name and data; a request's header
            // is 4 bytes, or 8 when its length is too large for 16 bits (BIG-REQUESTS).
            std::size_t need = !clientSetUp ? 12 : 4;
            // A zero in the 16-bit length marks the extended form, so four more bytes are
            // collected before the header is interpreted.
            if (clientSetUp && clientHead.size() >= 4 && Card(&clientHead[2], 2, bigEndian) == 0)
                need = 8;
            if (clientHead.size() < need) {
                if (size == 0)
                    return;
                clientHead.push_back(*bytes++);
                --size;
                continue;
            }
            if (!clientSetUp) {
                bigEndian = clientHead[0] == 'B';
                // Both fields are padded separately: a name of 18 bytes and data of 16 skip 20 +
                // 16 = 36 bytes.
                clientSkip = Padded(Card(&clientHead[6], 2, bigEndian)) + Padded(Card(&clientHead[8], 2, bigEndian));
                clientSetUp = true;
                Note(shared, {LinkEvent::kSetUp, 0, 0, connection, 0, ns});
            } else {
                const std::uint32_t length = Card(&clientHead[2], 2, bigEndian);
                const std::uint64_t total =
                    length != 0 ? std::uint64_t{length} * 4 : std::uint64_t{Card(&clientHead[4], 4, bigEndian)} * 4;
                // The length counts 4-byte units and includes the header: a length of 2 is 8
                // bytes, of which 4 remain. A total below the header size skips nothing instead of
                // wrapping round.
                clientSkip = total > need ? total - need : 0;
                // Incremented before noting, so the first request is number 1 and 0 stays free for
                // the set-up.
                ++sent;
                Note(shared, {LinkEvent::kRequest, clientHead[0], clientHead[1], connection, sent, ns});
            }
            clientHead.clear();
        }
    }

    // Depends on FromClient having seen the client's bytes first: the byte order comes from the
    // client's set-up, and Widen needs the count of requests sent.
    void FromServer(const std::uint8_t* bytes, std::size_t size, std::int64_t ns, LinkProxy::Shared* shared)
    {
        for (;;) {
            if (serverSkip > 0) {
                if (size == 0)
                    return;
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(serverSkip, size));
                serverSkip -= take;
                bytes += take;
                size -= take;
                continue;
            }
            // The set-up's answer has an 8-byte header; every later packet is 32 bytes, and a
            // reply or a generic event says how many more follow.
            const std::size_t need = !serverSetUp ? 8 : 32;
            if (serverHead.size() < need) {
                if (size == 0)
                    return;
                serverHead.push_back(*bytes++);
                --size;
                continue;
            }
            if (!serverSetUp) {
                serverSkip = std::uint64_t{Card(&serverHead[6], 2, bigEndian)} * 4;
                serverSetUp = true;
                Note(shared, {LinkEvent::kSetUpReply, 0, 0, connection, 0, ns});
            } else {
                // The top bit marks an event sent by another client, so it is masked off before
                // the event type is compared. Errors and replies are recognised by the whole byte.
                const std::uint8_t type = serverHead[0] & 0x7F;
                const std::uint64_t sequence = Widen(Card(&serverHead[2], 2, bigEndian));
                if (serverHead[0] == 0) {
                    Note(shared, {LinkEvent::kError, serverHead[10], serverHead[8], connection, sequence, ns});
                } else if (serverHead[0] == 1) {
                    serverSkip = std::uint64_t{Card(&serverHead[4], 4, bigEndian)} * 4;
                    Note(shared, {LinkEvent::kReply, 0, 0, connection, sequence, ns});
                } else if (type == 35) {
                    serverSkip = std::uint64_t{Card(&serverHead[4], 4, bigEndian)} * 4;
                }
            }
            serverHead.clear();
        }
    }
};

// Bytes from one read, held until due. The written count lets a partial write resume where it
// stopped.
struct Chunk {
    std::int64_t due;
    std::vector<std::uint8_t> bytes;
    std::size_t written = 0;
};

// One client connection paired with its own server connection. Once dead is set, both descriptors
// are closed and must not be used again.
struct Link {
    int client = -1, server = -1;
    std::deque<Chunk> toServer, toClient;
    Framing framing;
    bool dead = false;
};

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int ConnectToServer(const LinkOptions& options)
{
    int fd = -1;
    if (options.serverOverTcp) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(kX11TcpPort + options.serverDisplay));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        const int on = 1;
        // Without this, Nagle's algorithm could hold back small packets and add a delay of its own
        // to the configured one.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    } else {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(options.serverDisplay);
        // The address starts zeroed and the copy stops one byte short, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
    }
    // Set after connect, which therefore blocks until it succeeds or fails; from here on the
    // serving loop must not block on one link.
    SetNonBlocking(fd);
    return fd;
}

// Reads what is there; false when the peer has gone.
bool ReadInto(int fd, std::deque<Chunk>& queue, std::int64_t delayNs, std::vector<std::uint8_t>& buffer,
              std::size_t& got)
{
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    got = 0;
    // Zero bytes means end of stream. EAGAIN and EINTR are no failure: the call returns true with
    // got at 0 and queues nothing.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return false;
    if (n < 0)
        return true;
    got = static_cast<std::size_t>(n);
    // The same delay is added to every chunk, so a queue stays ordered by due time and looking at
    // its front is enough.
    queue.push_back({NowNs() + delayNs, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n)});
    return true;
}

// Writes what is due; false when the peer has gone.
bool WriteDue(int fd, std::deque<Chunk>& queue, std::int64_t now)
{
    while (!queue.empty() && queue.front().due <= now) {
        Chunk& chunk = queue.front();
        const ssize_t n = write(fd, chunk.bytes.data() + chunk.written, chunk.bytes.size() - chunk.written);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        chunk.written += static_cast<std::size_t>(n);
        // A short write means the socket would take no more for now; the rest stays at the front
        // and is tried again on a later pass.
        if (chunk.written < chunk.bytes.size())
            return true;
        queue.pop_front();
    }
    return true;
}

[[noreturn]] void Serve(int listener, const LinkOptions& options, LinkProxy::Shared* shared)
{
    const std::int64_t delayNs = std::int64_t{options.delayMs} * 1000000;
    std::deque<Link> links;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        // The listener is entry 0, and entries for the live links follow in pairs, client first.
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        std::int64_t next = -1;
        const std::int64_t now = NowNs();
        for (Link& link : links) {
            if (link.dead)
                continue;
            // Asks for POLLOUT when the front chunk is already due. Asking earlier would wake the
            // loop at once, as an idle socket is usually writable, so a future due time goes into
            // next and shortens the wait instead.
            const auto wants = [&](const std::deque<Chunk>& queue) {
                if (queue.empty())
                    return short{0};
                if (queue.front().due <= now)
                    return short{POLLOUT};
                next = next < 0 ? queue.front().due : std::min(next, queue.front().due);
                return short{0};
            };
            fds.push_back({link.client, static_cast<short>(POLLIN | wants(link.toClient)), 0});
            fds.push_back({link.server, static_cast<short>(POLLIN | wants(link.toServer)), 0});
        }
        timespec wait{1, 0};
        if (next >= 0) {
            // With the earliest chunk due in 25 ms the wait is 0 s and 25000000 ns; with nothing
            // pending it is one second.
            const std::int64_t ns = std::max<std::int64_t>(0, next - now);
            wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        }
        if (ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR)
            _exit(1);

        if ((fds[0].revents & POLLIN) != 0) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                const int on = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                const int server = ConnectToServer(options);
                if (server < 0) {
                    close(client);
                } else {
                    Link& link = links.emplace_back();
                    link.client = client;
                    link.server = server;
                    link.framing.connection = shared->connections.fetch_add(1);
                }
            }
        }
        std::size_t at = 1;
        for (Link& link : links) {
            if (link.dead)
                continue;
            const pollfd& client = fds[at++];
            const pollfd& server = fds[at++];
            std::size_t got = 0;
            bool alive = true;
            // Hang-up and error also lead to a read, since read is what reports the end of the
            // stream, after any bytes still buffered.
            if ((client.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                alive = ReadInto(link.client, link.toServer, delayNs, buffer, got);
                if (got > 0) {
                    link.framing.FromClient(buffer.data(), got, NowNs(), shared);
                    shared->lastActivityNs.store(NowNs());
                }
            }
            if (alive && (server.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                alive = ReadInto(link.server, link.toClient, delayNs, buffer, got);
                if (got > 0) {
                    // Noted as of when the client will have it.
                    link.framing.FromServer(buffer.data(), got, link.toClient.back().due, shared);
                    shared->lastActivityNs.store(NowNs());
                }
            }
            // The clock is read again because now dates from before the wait, and chunks that came
            // due meanwhile should go out in this pass.
            const std::int64_t later = NowNs();
            alive = alive && WriteDue(link.server, link.toServer, later) && WriteDue(link.client, link.toClient, later);
            if (!alive) {
                close(link.client);
                close(link.server);
                link.dead = true;
            }
        }
        // Dead links are removed from the front; one behind a live link stays, marked dead, until
        // it gets there.
        while (!links.empty() && links.front().dead)
            links.pop_front();
    }
}

}  // namespace

std::unique_ptr<LinkProxy> LinkProxy::Start(const LinkOptions& options, std::string& why)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so the kernel picks a free port and getsockname reads it back. It
    // must be above 6000 for the display number to be positive: port 41234 becomes display 35234.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ntohs(address.sin_port) <= kX11TcpPort) {
        if (listener >= 0)
            close(listener);
        why = "the proxy cannot listen on the loopback";
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        close(listener);
        why = "the proxy cannot map memory to share";
        return nullptr;
    }
    std::unique_ptr<LinkProxy> proxy(new LinkProxy);
    // Built before the fork, so parent and child start from the same initialised counters in the
    // shared mapping.
    proxy->m_shared = new (memory) Shared;
    // X clients find display N on TCP port 6000 + N.
    proxy->m_display = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - kX11TcpPort);
    const pid_t parent = getpid();
    proxy->m_pid = fork();
    if (proxy->m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Catches a parent that died before prctl took effect, for which no signal would come.
        if (getppid() != parent)
            _exit(1);
        // Writing to a closed socket then fails with an error that WriteDue reports, ending that
        // link instead of the whole proxy.
        signal(SIGPIPE, SIG_IGN);
        Serve(listener, options, proxy->m_shared);
    }
    // The child has its own copy of the descriptor. The socket was listening before the fork, so
    // clients can connect as soon as Start returns, even if the child has not run yet.
    close(listener);
    if (proxy->m_pid < 0) {
        why = "cannot start the proxy";
        return nullptr;
    }
    return proxy;
}

LinkProxy::~LinkProxy()
{
    testing_support::StopChild(m_pid);
    if (m_shared != nullptr) {
        // The object was made by placement new in mapped memory, so it is destroyed by hand and
        // unmapped, not deleted.
        m_shared->~Shared();
        munmap(m_shared, sizeof(Shared));
    }
}

std::vector<LinkEvent> LinkProxy::Events() const
{
    // The acquire pairs with the release in Note: all events below this count are fully written,
    // and those added during the copy are left out.
    const std::uint64_t count = m_shared->count.load(std::memory_order_acquire);
    return std::vector<LinkEvent>(m_shared->events, m_shared->events + count);
}

std::uint32_t LinkProxy::Connections() const
{
    return m_shared->connections.load();
}

// Activity is when bytes were read, not when they were passed on, so quietMs must exceed the
// link's delay if held chunks are to be out as well. Before any traffic the last activity is 0,
// which counts as long quiet.
bool LinkProxy::WaitForQuiet(int quietMs, int boundMs) const
{
    const std::int64_t deadline = NowNs() + std::int64_t{boundMs} * 1000000;
    for (;;) {
        const std::int64_t now = NowNs();
        // Tested before the deadline, so even a bound of 0 checks once.
        if (now - m_shared->lastActivityNs.load() >= std::int64_t{quietMs} * 1000000)
            return true;
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace bench_x11
