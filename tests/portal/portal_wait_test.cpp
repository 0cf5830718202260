// The wait for the portal holds nothing: a session bus that takes the connection and never speaks
// keeps the display served and ends at the bound; the caller's stop ends the wait within a
// moment, at any stage, and closes a request the portal has; a portal that never answers has its
// request closed at the bound.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "portal/portal_screenshot.h"
#include "portal_read.h"
#include "stand_in_portal.h"
#include "x11/connection/x11_connection.h"
#include "x11_probe.h"

namespace portal_test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

testing::Environment* const g_environment = UseServerAndBus();

constexpr int kX = 100, kY = 100, kWidth = 64, kHeight = 48;

// A socket that takes connections and never reads from them, as a wedged bus daemon does (the
// kernel completes the connection for it), named as the session bus for as long as it lives.
class SilentBus {
public:
    SilentBus()
    {
        const std::string path = Bus().Folder() + "/silent";
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_fd, 16) == 0;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    }
    ~SilentBus()
    {
        setenv("DBUS_SESSION_BUS_ADDRESS", Bus().Address().c_str(), 1);
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// Polls condition every few milliseconds until it holds or the bound passes.
bool PollFor(const std::function<bool()>& condition, milliseconds bound = milliseconds(5000))
{
    const auto deadline = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

std::string LineStarting(const testing_portal::StandInPortal& portal, const std::string& start)
{
    for (const std::string& line : portal.Record())
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size());
    return {};
}

TEST(PortalWait, ASilentBusKeepsTheDisplayServedAndEndsAtTheBound)
{
    const SilentBus silent;
    ASSERT_TRUE(silent.Listening());
    portal::SetAnswerBound(std::chrono::seconds(3));
    // A window of the platform's connection, and another client that changes it while the wait
    // goes on: the change must be served within a moment, not after the wait.
    x11::Connection& c = x11::Open();
    const Window window = XCreateSimpleWindow(c.display, c.root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(c.display, window, PropertyChangeMask);
    XSync(c.display, False);
    std::atomic<bool> waiting{false};
    std::atomic<bool> changed{false};
    std::atomic<bool> served{false};
    Clock::time_point changedAt, servedAt;
    std::thread other([&] {
        if (!PollFor([&] { return waiting.load(); }))
            return;
        testing_x11::Probe probe;
        const long value = 1;
        changedAt = Clock::now();
        XChangeProperty(probe.Connection(), window, XA_WM_NAME, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        probe.Sync();
        changed = true;
    });
    const BlockRead read = ReadBlock(
        kX, kY, kWidth, kHeight,
        [&] {
            waiting = true;
            return false;
        },
        [&](const void* event) {
            if (static_cast<const XEvent*>(event)->type == PropertyNotify && !served) {
                servedAt = Clock::now();
                served = true;
            }
        });
    other.join();
    XDestroyWindow(c.display, window);
    XSync(c.display, False);

    EXPECT_STREQ(FailureName(read.failure), "BusSilent");
    EXPECT_GE(read.took, milliseconds(2900)) << "the wait ended before its bound";
    EXPECT_LT(read.took, milliseconds(8000)) << "the wait went on long past its bound";
    ASSERT_TRUE(changed) << "the wait never served the display";
    ASSERT_TRUE(served) << "the change made during the wait was not served during it";
    EXPECT_LT(servedAt - changedAt, milliseconds(1000));
}

struct StopCase {
    const char* name;
    const char* answer;  // the stand-in's way; null for a silent bus
    const char* stopAt;  // the first record line that says the stage was reached; null: at once
    bool closes;         // the portal has a request to close by then
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class PortalStop : public testing::TestWithParam<StopCase> {};

TEST_P(PortalStop, EndsTheWaitWithinAMomentAndClosesTheRequest)
{
    const StopCase c = GetParam();
    portal::SetAnswerBound(std::chrono::seconds(30));
    std::unique_ptr<SilentBus> silent;
    std::unique_ptr<testing_portal::StandInPortal> portal;
    if (c.answer == nullptr) {
        silent = std::make_unique<SilentBus>();
        ASSERT_TRUE(silent->Listening());
    } else {
        testing_portal::StandInOptions options;
        options.answer = c.answer;
        std::string why;
        portal = testing_portal::StandInPortal::Start(Bus(), options, why);
        ASSERT_NE(portal, nullptr) << why;
    }
    // Asked after every serve; says stop once the stage is reached, and half a second of waiting
    // has shown that nothing else would have ended it.
    Clock::time_point stoppedAt{};
    const auto start = Clock::now();
    const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight, [&] {
        if (stoppedAt != Clock::time_point{})
            return true;
        const bool reached = c.stopAt == nullptr || !LineStarting(*portal, c.stopAt).empty();
        if (!reached || Clock::now() - start < milliseconds(500))
            return false;
        stoppedAt = Clock::now();
        return true;
    });
    EXPECT_STREQ(FailureName(read.failure), "Stopped");
    ASSERT_NE(stoppedAt, Clock::time_point{}) << "stop was never asked";
    EXPECT_LT(start + read.took - stoppedAt, milliseconds(1000)) << "the wait went on after it was stopped";
    if (c.closes) {
        const std::string replied = LineStarting(*portal, "replied: ");
        ASSERT_FALSE(replied.empty());
        EXPECT_TRUE(PollFor([&] { return LineStarting(*portal, "closed: ") == replied; }))
            << "the request at " << replied << " was not closed";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, PortalStop,
                         testing::Values(StopCase{"WhileTheBusIsSilent", nullptr, nullptr, false},
                                         StopCase{"BeforeThePortalReplies", "silent", "asked: ", false},
                                         StopCase{"WhileThePortalHasNotAnswered", "never", "replied: ", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PortalWait, APortalThatNeverAnswersHasItsRequestClosedAtTheBound)
{
    portal::SetAnswerBound(std::chrono::seconds(2));
    testing_portal::StandInOptions options;
    options.answer = "never";
    std::string why;
    const auto portal = testing_portal::StandInPortal::Start(Bus(), options, why);
    ASSERT_NE(portal, nullptr) << why;
    const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight);
    EXPECT_STREQ(FailureName(read.failure), "TimedOut");
    EXPECT_GE(read.took, milliseconds(1900));
    EXPECT_LT(read.took, milliseconds(7000));
    const std::string replied = LineStarting(*portal, "replied: ");
    ASSERT_FALSE(replied.empty());
    EXPECT_TRUE(PollFor([&] { return LineStarting(*portal, "closed: ") == replied; }))
        << "the request at " << replied << " was not closed";
}

}  // namespace
}  // namespace portal_test
