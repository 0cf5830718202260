// The program under a compositing manager that redraws the whole screen at every change (picom's
// GL back end), looked at through Xvfb's screen file, which holds what a monitor would show: a
// press is seen and stays, blends again over itself, lets clicks through, and goes with the
// program; a compositor that starts after the program, or stops while it runs, changes nothing
// for the next press.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compositor_process.h"
#include "monitored_screen.h"
#include "program_process.h"
#include "program_screen.h"
#include "tga_file.h"
#include "x11_probe.h"

namespace {

using testing_x11::Block;
using testing_x11::Geometry;

constexpr int kBlockX = 100, kBlockY = 100;
// Wide enough to reach past the dialog's right edge: drawing on the root shows over windows until
// they repaint, but where it lies over the bare desktop, a compositor's next frame wipes it.
constexpr int kWidth = 500, kHeight = 48;
constexpr int kWaitMs = 10000;

// A window of the test's own under the right part of the block, where the click goes.
constexpr Geometry kUnder{130, 112, 90, 60};

std::uint32_t UnderPattern(int x, int y)
{
    return static_cast<std::uint32_t>((x * 5 + 17) & 0xFF) | (static_cast<std::uint32_t>((x + y * 9) & 0xFF) << 8) |
           (static_cast<std::uint32_t>((200 - y * 2) & 0xFF) << 16);
}

using program_test::DesktopPattern;

// The picture: every pixel different, alpha 0, 255 and between.
const program_test::FileImage& Image()
{
    static const program_test::FileImage image = program_test::FileImage::Mixed(kWidth, kHeight, 90);
    return image;
}

Block Over(const Block& before)
{
    return Image().Over(before);
}

class CompositedScreen : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        testing_x11::ServerOptions options;
        options.windowManager = true;
        m_screen = program_test::MonitoredScreen::Start(options, why);
        ASSERT_NE(m_screen, nullptr) << why;
        char folder[] = "/tmp/quarrin-composited-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        ASSERT_TRUE(testing_tga::WriteFile(m_folder + "/test.tga",
                                           testing_tga::Tga32Bytes(2, kWidth, kHeight, Image().pixels)));
    }

    void TearDown() override
    {
        m_program.reset();
        m_compositor.reset();
        m_screen.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void StartCompositor()
    {
        std::string why;
        m_compositor = testing_x11::CompositorProcess::Start(why);
        ASSERT_NE(m_compositor, nullptr) << why;
    }

    // Starts the program, waits until its dialog shows on the monitor, and puts the test's window
    // over the dialog under the block.
    void StartProgram()
    {
        m_program =
            std::make_unique<ProgramProcess>(m_folder, std::vector<std::string>{}, m_screen->Server().DisplayName());
        m_dialog = program_test::WaitForDialog(m_screen->Probe(), kWaitMs);
        ASSERT_NE(m_dialog, 0u) << "no dialog appeared; stderr: " << m_program->Stderr();
        ASSERT_TRUE(m_screen->Probe().WaitFor([&] { return m_screen->Probe().FocusWindow() == m_dialog; }, kWaitMs))
            << "the dialog did not get the input focus";
        m_test = program_test::ButtonsOf(m_screen->Probe(), m_dialog).test;
        ASSERT_TRUE(m_screen->Probe().WaitFor([&] { return ShowsText(m_test); }, kWaitMs))
            << "the Test button never showed";
        m_under = m_screen->Probe().ShowPatternWindow(kUnder, UnderPattern);
        XSelectInput(m_screen->Probe().Connection(), m_under, ButtonPressMask);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(Monitor(kUnder.x, kUnder.y, 1, 1).pixels.front(), UnderPattern(0, 0));
    }

    Block Monitor(int x, int y, int width, int height) const { return m_screen->Read(x, y, width, height); }
    Block MonitorBlock() const { return Monitor(kBlockX, kBlockY, kWidth, kHeight); }

    // Dark text in the middle of the button, on the monitor.
    bool ShowsText(const Geometry& button) const
    {
        return program_test::ShowsText(Monitor(button.x + 6, button.y + 6, button.width - 12, button.height - 12));
    }

    bool Settle() { return m_screen->Settle(kWaitMs); }

    bool MonitorShows(const Block& expected) const
    {
        return m_screen->Probe().WaitFor([&] { return MonitorBlock().pixels == expected.pixels; }, kWaitMs);
    }

    void PressTest() const { m_screen->Probe().Click(m_test.x + m_test.width / 2, m_test.y + m_test.height / 2); }

    std::vector<Window> Overlays() const { return program_test::ScreenOverlays(m_screen->Probe()); }

    // Saves what the monitor shows, for a person to look at.
    void SaveMonitor(const std::string& name) const
    {
        const std::string path = std::string(QUARRIN_PROGRAM_TEST_OUTPUT_DIR) + "/" + name;
        ASSERT_TRUE(testing_x11::SavePng(path, m_screen->ReadAll()));
        std::printf("what the monitor shows: %s\n", path.c_str());
    }

    std::unique_ptr<program_test::MonitoredScreen> m_screen;
    std::unique_ptr<testing_x11::CompositorProcess> m_compositor;
    std::unique_ptr<ProgramProcess> m_program;
    std::string m_folder;
    Window m_dialog = 0;
    Window m_under = 0;
    Geometry m_test;
};

TEST_F(CompositedScreen, APressIsSeenStaysBlendsAgainLetsClicksThroughAndGoesWithTheProgram)
{
    StartCompositor();
    StartProgram();
    const Block before = MonitorBlock();
    // The block lies over the dialog, over the test's window and over the desktop.
    ASSERT_EQ(before.At(kUnder.x - kBlockX + 3, kUnder.y - kBlockY + 3), UnderPattern(3, 3));
    ASSERT_NE(before.At(5, 5), DesktopPattern(kBlockX + 5, kBlockY + 5));
    ASSERT_EQ(before.At(kWidth - 5, 5), DesktopPattern(kBlockX + kWidth - 5, kBlockY + 5));

    PressTest();
    const Block once = Over(before);
    ASSERT_TRUE(MonitorShows(once)) << "the press is not on the monitor";
    // Another window draws elsewhere, and the compositor draws a whole new frame.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MonitorBlock().pixels, once.pixels) << "the press did not stay";
    SaveMonitor("composited_screen.png");

    ASSERT_EQ(Overlays().size(), 1u);
    const Window overlay = Overlays().front();
    EXPECT_EQ(m_screen->Probe().FocusWindow(), m_dialog) << "the overlay took the focus";
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_screen->Probe().Connection(), overlay, &attributes));
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(m_screen->Probe().Atoms(overlay, "_NET_WM_WINDOW_TYPE"),
              std::vector<Atom>{m_screen->Probe().AtomOf("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
    const std::vector<unsigned long> clients =
        m_screen->Probe().Cardinals(m_screen->Probe().Root(), "_NET_CLIENT_LIST");
    EXPECT_EQ(std::count(clients.begin(), clients.end(), overlay), 0) << "the overlay is in the client list";

    // Tab three times comes back to Test; Space presses it.
    for (int i = 0; i < 3; ++i)
        m_screen->Probe().Key(XK_Tab);
    m_screen->Probe().Key(XK_space);
    ASSERT_TRUE(MonitorShows(Over(once))) << "the second press did not blend over the first";
    EXPECT_EQ(Overlays(), std::vector<Window>{overlay}) << "the second press did not reuse the overlay";

    // A click on the block reaches the window under it.
    const int clickX = kUnder.x + 20, clickY = kUnder.y + 10;
    ASSERT_LT(clickY, kBlockY + kHeight);
    m_screen->Probe().Click(clickX, clickY);
    XEvent event{};
    EXPECT_TRUE(m_screen->Probe().WaitFor(
        [&] { return XCheckTypedWindowEvent(m_screen->Probe().Connection(), m_under, ButtonPress, &event) == True; },
        kWaitMs))
        << "the click did not reach the window under the block";
    m_screen->Probe().MovePointer(1000, 10);  // the monitor shows the pointer too

    m_screen->Probe().Key(XK_Escape);
    int status = 0;
    ASSERT_TRUE(m_program->WaitForExit(kWaitMs, status)) << "Escape did not end the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The server takes the program's windows away once it has seen the connection close.
    EXPECT_TRUE(m_screen->Probe().WaitFor([&] { return Overlays().empty(); }, kWaitMs));
    // What is left is the desktop and the test's window, each as it was painted.
    Block left;
    left.width = kWidth;
    left.height = kHeight;
    for (int y = kBlockY; y < kBlockY + kHeight; ++y)
        for (int x = kBlockX; x < kBlockX + kWidth; ++x) {
            const bool under =
                x >= kUnder.x && y >= kUnder.y && x < kUnder.x + kUnder.width && y < kUnder.y + kUnder.height;
            left.pixels.push_back(under ? UnderPattern(x - kUnder.x, y - kUnder.y) : DesktopPattern(x, y));
        }
    EXPECT_TRUE(MonitorShows(left)) << "the overlay did not go with the program";
}

TEST_F(CompositedScreen, ACompositorStartedOrStoppedWhileTheProgramRunsChangesNothingForTheNextPress)
{
    StartProgram();
    const Block plain = MonitorBlock();
    PressTest();
    ASSERT_TRUE(MonitorShows(Over(plain))) << "no press on a plain screen";
    EXPECT_TRUE(Overlays().empty()) << "a plain screen is drawn on, not covered";

    StartCompositor();
    ASSERT_TRUE(Settle());
    const Block composited = MonitorBlock();
    PressTest();
    ASSERT_TRUE(MonitorShows(Over(composited))) << "no press under a compositor started after the program";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MonitorBlock().pixels, Over(composited).pixels) << "the press did not stay under the compositor";

    m_compositor.reset();
    ASSERT_TRUE(Settle());
    const Block afterwards = MonitorBlock();
    PressTest();
    ASSERT_TRUE(MonitorShows(Over(afterwards))) << "no press once the compositor has stopped";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(MonitorBlock().pixels, Over(afterwards).pixels);
}

}  // namespace
