// The test desktop itself: what the Wayland tests rely on about headless sway and its XWayland.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "wayland_desktop.h"
#include "x11_probe.h"

namespace {

using testing_wayland::DesktopOptions;
using testing_wayland::WaylandDesktop;
using testing_x11::Probe;

struct Case {
    int scale;
    int outputWidth, outputHeight;
    int xWidth, xHeight;  // the X screen XWayland gives
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << "scale " << c.scale << ", " << c.outputWidth << "x" << c.outputHeight;
}

class DesktopTest : public ::testing::TestWithParam<Case> {};

// grim shows an X window where the output shows it: at (100, 100) times the output scale.
TEST_P(DesktopTest, AnXWindowShowsInTheOutputsPictureAtItsScaledPosition)
{
    const Case c = GetParam();
    DesktopOptions options;
    options.width = c.outputWidth;
    options.height = c.outputHeight;
    options.scale = c.scale;
    std::string why;
    const auto desktop = WaylandDesktop::Start(options, why);
    ASSERT_NE(desktop, nullptr) << why;
    Probe probe;
    EXPECT_EQ(probe.ScreenWidth(), c.xWidth);
    EXPECT_EQ(probe.ScreenHeight(), c.xHeight);

    const std::uint32_t colour = 0x3080c0;
    probe.ShowPatternWindow({100, 100, 20, 10}, [&](int, int) { return colour; });
    testing_x11::Block picture;
    const bool shown = probe.WaitFor([&] {
        picture = desktop->Capture();
        return picture.width == c.outputWidth && picture.At(100 * c.scale, 100 * c.scale) == colour;
    });
    ASSERT_TRUE(shown) << "grim's picture is " << picture.width << "x" << picture.height;
    EXPECT_EQ(picture.height, c.outputHeight);
    const int s = c.scale;
    EXPECT_EQ(picture.At(100 * s + 20 * s - 1, 100 * s + 10 * s - 1), colour);
    EXPECT_NE(picture.At(100 * s + 20 * s, 100 * s + 10 * s), colour);
    EXPECT_NE(picture.At(100 * s - 1, 100 * s - 1), colour);
}

INSTANTIATE_TEST_SUITE_P(Scales, DesktopTest,
                         ::testing::Values(Case{1, 1024, 768, 1024, 768}, Case{2, 1280, 1024, 640, 512}),
                         [](const auto& param) { return "scale" + std::to_string(param.param.scale); });

// The tests drive X programs on this desktop through XTest, as on Xvfb.
TEST(Desktop, XTestReachesAnXWindow)
{
    std::string why;
    const auto desktop = WaylandDesktop::Start(DesktopOptions{}, why);
    ASSERT_NE(desktop, nullptr) << why;
    Probe probe;
    Display* program = XOpenDisplay(nullptr);
    ASSERT_NE(program, nullptr);
    // The probe's window, with its clicks going to the program as if the program had made it.
    const Window window = probe.ShowPatternWindow({100, 100, 50, 50}, [](int, int) { return 0xffffffu; });
    XSelectInput(program, window, ButtonPressMask);
    XSync(program, False);
    probe.Click(120, 120);
    XEvent event{};
    const bool pressed = probe.WaitFor([&] {
        while (XPending(program) > 0) {
            XNextEvent(program, &event);
            if (event.type == ButtonPress && event.xbutton.window == window)
                return true;
        }
        return false;
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(event.xbutton.x, 20);
    XCloseDisplay(program);
}

// The portal, on its private bus, offers screenshots with each back end the tests use.
TEST(Desktop, ThePortalStarts)
{
    for (const auto portal : {testing_wayland::Portal::Native, testing_wayland::Portal::StandIn}) {
        DesktopOptions options;
        options.portal = portal;
        std::string why;
        const auto desktop = WaylandDesktop::Start(options, why);
        EXPECT_NE(desktop, nullptr) << why;
    }
}

// A listening socket where an X server of some free display number would listen in the abstract
// namespace (which leaves no file behind), taking connections that nobody accepts.
class SilentXSocket {
public:
    SilentXSocket()
    {
        for (int number = 7000; number < 7100 && m_fd < 0; ++number) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            path.copy(address.sun_path + 1, path.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
                m_fd = fd;
                m_display = ":" + std::to_string(number);
            } else if (fd >= 0) {
                close(fd);
            }
        }
    }
    ~SilentXSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SilentXSocket(const SilentXSocket&) = delete;
    SilentXSocket& operator=(const SilentXSocket&) = delete;
    int Fd() const { return m_fd; }
    const std::string& DisplayName() const { return m_display; }

private:
    int m_fd = -1;
    std::string m_display;
};

// What a hung compositor leaves its XWayland doing: the socket takes the connection and nobody
// answers. XOpenDisplay would wait for good; the start-up gives up at its deadline.
TEST(Desktop, AnXServerThatTakesTheConnectionButNeverAnswersIsGivenUpOnAtTheDeadline)
{
    const SilentXSocket server;
    ASSERT_GE(server.Fd(), 0) << "no free display number for the socket";
    std::string refusal;
    const auto start = std::chrono::steady_clock::now();
    const auto answer =
        testing_wayland::AskXServer(server.DisplayName(), start + std::chrono::milliseconds(300), refusal);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer, testing_wayland::XAnswer::NoAnswer);
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::seconds(2));
}

// A server that refuses the client answers at once, with its reason, which the start-up reports.
TEST(Desktop, AnXServerThatRefusesTheClientIsAnsweredWithItsReason)
{
    const SilentXSocket server;
    ASSERT_GE(server.Fd(), 0) << "no free display number for the socket";
    std::thread refusing([&] {
        pollfd waitFor{server.Fd(), POLLIN, 0};
        const int client = poll(&waitFor, 1, 10'000) == 1 ? accept(server.Fd(), nullptr, nullptr) : -1;
        if (client < 0)
            return;
        // The 12 bytes of the request's fixed part, then the failure: reason length 21, protocol
        // 11.0, 6 units of reason (21 bytes padded to 24).
        char request[12];
        const bool read12 = read(client, request, sizeof request) == static_cast<ssize_t>(sizeof request);
        const std::string reason = "No protocol specified";
        std::string reply = {'\0', static_cast<char>(reason.size()), 11, 0, 0, 0, 6, 0};
        reply += reason;
        reply.append(3, '\0');
        if (read12 && write(client, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
            ADD_FAILURE() << "the refusal could not be sent";
        close(client);
    });
    std::string refusal;
    const auto answer = testing_wayland::AskXServer(
        server.DisplayName(), std::chrono::steady_clock::now() + std::chrono::seconds(10), refusal);
    refusing.join();
    EXPECT_EQ(answer, testing_wayland::XAnswer::Refused);
    EXPECT_EQ(refusal, "No protocol specified");
}

}  // namespace
