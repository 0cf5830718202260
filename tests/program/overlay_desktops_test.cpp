// The screen overlay under the compositors of X desktops, looked at through Xvfb's screen file,
// which holds what a monitor would show: only the drawn pixels show, with no shadow, frame or
// anything else of the desktop's round them, and the overlay takes no focus and has no entry in
// the desktop's list of windows. picom is asked for shadows on every window, as many of its users
// ask; xfwm4, kwin_x11 and mutter run as their desktops start them (the desktops asked for only:
// QUARRIN_DESKTOP_TESTS).

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "compositor_process.h"
#include "desktop_processes.h"
#include "program_process.h"
#include "program_screen.h"
#include "tga_file.h"
#include "x11_probe.h"
#include "xvfb_framebuffer.h"
#include "xvfb_server.h"

namespace {

using testing_x11::Block;
using testing_x11::Geometry;

struct XDesktop {
    const char* name;
    // The window manager; with compositor empty, it composites itself.
    std::vector<std::string> windowManager;
    std::vector<std::string> compositor;
    // A daemon the window manager reads its settings from, on a session bus of the test's own.
    std::vector<std::string> settings;
};

void PrintTo(const XDesktop& desktop, std::ostream* out)
{
    *out << desktop.name;
}

const XDesktop kDesktops[] = {
    {"picom_shadows", {"openbox", "--sm-disable"}, {"picom", "--backend", "glx", "-c", "--config", "/dev/null"}, {}},
#ifdef QUARRIN_DESKTOP_TESTS
    {"xfwm4",
     {"xfwm4", "--compositor=on", "--sm-client-disable"},
     {},
     {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"}},
    {"kwin_x11", {"kwin_x11", "--replace"}, {}, {}},
    {"mutter_x11", {"mutter", "--x11", "--replace", "--sm-disable"}, {}, {}},
#endif
};

constexpr int kWidth = 64, kHeight = 48, kRing = 40;
constexpr Geometry kAround{100 - kRing, 100 - kRing, kWidth + 2 * kRing, kHeight + 2 * kRing};
constexpr int kWaitMs = 20000;

std::uint32_t AroundPattern(int x, int y)
{
    return program_test::DesktopPattern(kAround.x + x, kAround.y + y);
}

class OverlayUnderADesktop : public testing::TestWithParam<XDesktop> {
protected:
    void SetUp() override
    {
        // The desktops keep settings and caches in the home: a folder of the test's own.
        char folder[] = "/tmp/quarrin-x-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        setenv("HOME", m_folder.c_str(), 1);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            unsetenv(variable);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        const XDesktop& desktop = GetParam();
        // No session bus but where the desktop cannot do without one.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (!desktop.settings.empty()) {
            std::string bus;
            m_bus = testing_wayland::StartBus("session", m_folder + "/bus", m_folder + "/bus.config",
                                              m_folder + "/dbus.log", bus);
            ASSERT_FALSE(bus.empty()) << "dbus-daemon did not start";
            setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
            testing_support::ChildOptions options;
            options.log = m_folder + "/settings.log";
            m_settings = testing_support::SpawnChild(desktop.settings, options);
            ASSERT_GT(m_settings, 0);
        }

        testing_x11::ServerOptions options;
        options.windowManager = true;
        options.windowManagerCommand = desktop.windowManager;
        options.framebufferFile = true;
        std::string why;
        m_server = testing_x11::XvfbServer::Start(options, why);
        ASSERT_NE(m_server, nullptr) << why;
        m_monitor = testing_x11::XvfbFramebuffer::Open(m_server->FramebufferPath(), why);
        ASSERT_NE(m_monitor, nullptr) << why;
        m_probe = std::make_unique<testing_x11::Probe>(testing_x11::ErrorHandler::IgnoreErrors);
        m_probe->FillRoot(program_test::DesktopPattern);
        if (!desktop.compositor.empty()) {
            m_compositor = testing_x11::CompositorProcess::Start(desktop.compositor, why);
            ASSERT_NE(m_compositor, nullptr) << why;
        } else {
            ASSERT_TRUE(testing_x11::WaitForCompositorSelection(true, kWaitMs))
                << desktop.name << " does not composite";
        }
        ASSERT_TRUE(testing_tga::WriteFile(m_folder + "/test.tga",
                                           testing_tga::Tga32Bytes(2, kWidth, kHeight, Image().pixels)));
    }

    void TearDown() override
    {
        m_program.reset();
        m_compositor.reset();
        m_probe.reset();
        m_monitor.reset();
        m_server.reset();
        testing_support::StopChild(m_settings);
        testing_support::StopChild(m_bus);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    static const program_test::FileImage& Image()
    {
        static const program_test::FileImage image = program_test::FileImage::Mixed(kWidth, kHeight, 90);
        return image;
    }

    Block Monitor(const Geometry& where) const { return m_monitor->Read(where.x, where.y, where.width, where.height); }

    bool MonitorShows(const Geometry& where, const Block& expected) const
    {
        return m_probe->WaitFor([&] { return Monitor(where).pixels == expected.pixels; }, kWaitMs);
    }

    // Waits until the monitor has caught up with everything done so far: a new window of a colour
    // not yet used, far from the block, shows on it.
    bool Settle()
    {
        ++m_marks;
        const std::uint32_t colour = 0x203040u + static_cast<std::uint32_t>(m_marks) * 0x0B0907u;
        const Geometry where{900 - 40 * m_marks, 700, 30, 30};
        m_probe->ShowPatternWindow(where, [&](int, int) { return colour; });
        return MonitorShows({where.x + 10, where.y + 10, 1, 1}, Block{1, 1, {colour}});
    }

    std::vector<Window> Overlays() const
    {
        std::vector<Window> found;
        for (Window child : m_probe->RootChildren())
            if (m_probe->NameOf(child) == "Quarrin screen overlay")
                found.push_back(child);
        return found;
    }

    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::XvfbFramebuffer> m_monitor;
    std::unique_ptr<testing_x11::Probe> m_probe;
    std::unique_ptr<testing_x11::CompositorProcess> m_compositor;
    std::unique_ptr<ProgramProcess> m_program;
    std::string m_folder;
    pid_t m_bus = -1;
    pid_t m_settings = -1;
    int m_marks = 0;
};

TEST_P(OverlayUnderADesktop, OnlyItsPixelsShowAndItTakesNoFocusAndNoPlaceInTheWindowList)
{
    m_program = std::make_unique<ProgramProcess>(m_folder, std::vector<std::string>{}, m_server->DisplayName());
    const Window dialog = program_test::WaitForDialog(*m_probe, kWaitMs);
    ASSERT_NE(dialog, 0u) << "no dialog appeared; stderr: " << m_program->Stderr();
    ASSERT_TRUE(m_probe->WaitFor([&] { return m_probe->FocusWindow() == dialog; }, kWaitMs))
        << "the dialog did not get the input focus";
    // A picture of the test's own under the block and its ring, above the dialog wherever the
    // desktop put it, so that nothing but the press changes what shows there.
    m_probe->ShowPatternWindow(kAround, AroundPattern);
    Block pattern;
    pattern.width = kAround.width;
    pattern.height = kAround.height;
    for (int y = 0; y < kAround.height; ++y)
        for (int x = 0; x < kAround.width; ++x)
            pattern.pixels.push_back(AroundPattern(x, y));
    ASSERT_TRUE(MonitorShows(kAround, pattern)) << "the test's picture does not show";
    ASSERT_TRUE(Settle());

    // The focus starts on OK; Test is two tab stops on.
    m_probe->Key(XK_Tab);
    m_probe->Key(XK_Tab);
    m_probe->Key(XK_space);
    // The block blended over the test's picture, the ring round it as it was.
    Block block;
    block.width = kWidth;
    block.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            block.pixels.push_back(pattern.At(kRing + x, kRing + y));
    const Block blended = Image().Over(block);
    Block expected = pattern;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            expected.pixels[static_cast<std::size_t>((kRing + y) * kAround.width + kRing + x)] = blended.At(x, y);
    ASSERT_TRUE(m_probe->WaitFor([&] { return Overlays().size() == 1; }, kWaitMs)) << "no screen overlay";
    const bool shown = MonitorShows(kAround, expected);
    ASSERT_TRUE(Settle());
    const Block after = Monitor(kAround);
    EXPECT_TRUE(shown && after.pixels == expected.pixels)
        << "the monitor does not show the block and its ring as expected: "
        << testing_x11::RingChange(pattern, after, kRing, kWidth, kHeight);
    std::printf("%s: %s\n", GetParam().name, testing_x11::RingChange(pattern, after, kRing, kWidth, kHeight).c_str());
    if (after.pixels != expected.pixels)
        testing_x11::SavePng(std::string(QUARRIN_PROGRAM_TEST_OUTPUT_DIR) + "/overlay-" + GetParam().name + ".png",
                             m_monitor->Read(0, 0, m_monitor->Width(), m_monitor->Height()));

    const Window overlay = Overlays().front();
    EXPECT_EQ(m_probe->FocusWindow(), dialog) << "the overlay took the focus";
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(m_probe->Connection(), overlay, &root, &parent, &children, &count));
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, m_probe->Root()) << "the desktop framed the overlay";
    for (const char* list : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"}) {
        const std::vector<unsigned long> clients = m_probe->Cardinals(m_probe->Root(), list);
        EXPECT_EQ(std::count(clients.begin(), clients.end(), overlay), 0) << "the overlay is in " << list;
    }
    // Its own pixels, read from the window: what was drawn, opaque where its visual has alpha.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_probe->Connection(), overlay, &attributes));
    XImage* image = XGetImage(m_probe->Connection(), overlay, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const std::uint32_t alpha = attributes.depth == 32 ? 0xFF000000u : 0;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            const std::uint32_t want = blended.At(x, y) | alpha;
            wrong += (attributes.depth == 32 ? pixel : pixel & 0x00FFFFFFu) != want;
        }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << "pixels of the overlay's own differ from what was drawn (depth " << attributes.depth << ")";

    m_probe->Key(XK_Escape);
    int status = 0;
    EXPECT_TRUE(m_program->WaitForExit(kWaitMs, status)) << "Escape did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Pixels, OverlayUnderADesktop, testing::ValuesIn(kDesktops),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
