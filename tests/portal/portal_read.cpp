/*
 * Gives each portal test its display, its bus and a timed read whose outcome can be compared. An
 * environment starts the X server, then the bus, before the tests run, and publishes the bus
 * through a static pointer that the tests reach by reference. A read fills a block with a marker,
 * hands it to the portal client together with a callback that drains X events, and returns the
 * pixels, the failure and the time taken. The remaining helpers turn those results into
 * assertions.
 */
#include "portal_read.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "portal/portal_screen_read.h"
#include "x11/connection/x11_connection.h"
#include "xvfb_server.h"

namespace portal_test {

namespace {

class ServerAndBus : public testing::Environment {
public:
    void SetUp() override
    {
        std::string why;
        testing_x11::ServerOptions options;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        m_server = testing_x11::XvfbServer::Start(options, why);
        ASSERT_NE(m_server, nullptr) << why;
        m_bus = testing_portal::PrivateSessionBus::Start(why);
        ASSERT_NE(m_bus, nullptr) << why;
        // Set last, so it is non-null only once both server and bus have started; a failed ASSERT
        // above returns early and leaves it null.
        g_bus = m_bus.get();
    }
    void TearDown() override
    {
        // Cleared before the bus is destroyed, so that Bus() aborts rather than returning a
        // dangling reference.
        g_bus = nullptr;
        m_bus.reset();
        m_server.reset();
    }
    static testing_portal::PrivateSessionBus* g_bus;

private:
    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_portal::PrivateSessionBus> m_bus;
};

testing_portal::PrivateSessionBus* ServerAndBus::g_bus = nullptr;

constexpr std::uint32_t kUnread = 0xdeadbeef;

}  // namespace

testing::Environment* UseServerAndBus()
{
    // GoogleTest takes ownership of the environment and deletes it; callers must not.
    return testing::AddGlobalTestEnvironment(new ServerAndBus);
}

testing_portal::PrivateSessionBus& Bus()
{
    if (ServerAndBus::g_bus == nullptr)
        std::abort();  // a test ran without its bus: the environment's set-up failed
    return *ServerAndBus::g_bus;
}

BlockRead ReadBlock(int x, int y, int width, int height, const std::function<bool()>& stop,
                    const std::function<void(const void* xEvent)>& onEvent)
{
    BlockRead read;
    read.pixels.assign(static_cast<std::size_t>(width) * height, kUnread);
    // Opened before the clock starts, so connecting is not counted in the time taken.
    x11::Connection& c = x11::Open();
    const auto serve = [&] {
        ++read.serves;
        // XPending returns without waiting when nothing is queued, so XNextEvent below never
        // blocks the read.
        while (XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            if (onEvent)
                onEvent(&event);
        }
    };
    const auto start = std::chrono::steady_clock::now();
    read.failure = portal::ReadScreenBlock(x, y, width, height, {read.pixels.data(), width}, serve, stop);
    read.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return read;
}

testing::AssertionResult ShowsPattern(const BlockRead& read, int x, int y, int width, int height,
                                      std::uint32_t (*pattern)(int x, int y))
{
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Rows are packed at the block's width, while the pattern takes screen coordinates: in
            // a 64-wide block at (100, 100), i = 3 and j = 2 compare pixel 131 with pattern(103,
            // 102).
            const std::uint32_t got = read.pixels[static_cast<std::size_t>(j) * width + i];
            if (got != pattern(x + i, y + j)) {
                std::ostringstream out;
                out << "at (" << x + i << ", " << y + j << ") the block holds " << std::hex << got << ", the picture "
                    << pattern(x + i, y + j);
                return testing::AssertionFailure() << out.str();
            }
        }
    return testing::AssertionSuccess();
}

const char* FailureName(portal::Failure failure)
{
    switch (failure) {
    case portal::Failure::NoFailure: return "NoFailure";
    case portal::Failure::NoSessionBus: return "NoSessionBus";
    case portal::Failure::BusSilent: return "BusSilent";
    case portal::Failure::BusLost: return "BusLost";
    case portal::Failure::NoPortal: return "NoPortal";
    case portal::Failure::PortalLeft: return "PortalLeft";
    case portal::Failure::PortalFailed: return "PortalFailed";
    case portal::Failure::Refused: return "Refused";
    case portal::Failure::Cancelled: return "Cancelled";
    case portal::Failure::TimedOut: return "TimedOut";
    case portal::Failure::Stopped: return "Stopped";
    case portal::Failure::UnreadablePicture: return "UnreadablePicture";
    case portal::Failure::PictureTooLarge: return "PictureTooLarge";
    case portal::Failure::PictureTooSmall: return "PictureTooSmall";
    }
    return "?";
}

int OpenDescriptors()
{
    x11::Open();
    int count = 0;
    std::error_code error;
    // The iterator's own descriptor is counted too, so only the difference between two counts has
    // meaning.
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        ++count;
    return count;
}

}  // namespace portal_test
