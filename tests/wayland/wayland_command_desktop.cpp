/*
 * Starts a headless desktop for the test binary and runs the Test command on it, recording the
 * message boxes shown and the paints and clicks that reach the command's owner window. The
 * environment publishes itself through a pointer as the last step of its set-up, and the free
 * functions reach its probe, options and picture through that pointer, so they abort when used
 * before set-up or after tear-down. Direct presses and button clicks share one window class, whose
 * procedure updates the counters here. The calling thread runs the command and pumps the queue
 * while helper threads close boxes and play the user.
 */
#include "wayland_command_desktop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "box_driver.h"
#include "afx/wnd.h"
#include "overlay_test_command.h"
#include "platform_pump.h"
#include "screen_fixture.h"
#include "win/window.h"
#include "winapi/windows/window_record.h"

namespace wayland_test {

namespace {
// Does not own the object: GoogleTest deletes its environments. An assertion that fails in SetUp
// returns before this is set, so non-null means the desktop, probe and folder are ready.
CommandDesktop* g_desktop = nullptr;
TgaHeader g_header{};
std::atomic<int> g_paints{0};
std::atomic<int> g_clicks{0};
// Copied from g_clicks as soon as the command returns, before the queue is pumped again; that
// moment divides clicks during the press from clicks after it.
int g_clicksDuringPress = 0;
int g_clicksAfterPress = 0;
bool g_clickReachedAfterwards = false;
std::chrono::steady_clock::time_point g_pressStart;
std::chrono::milliseconds g_pressDuration{0};
// The owner of the Test button, and the commands its clicks have run.
CWnd* g_buttonOwner = nullptr;
int g_commandsRun = 0;
constexpr int kTestButtonId = 1000;
// How far right and down the patterns the tests show at the top left reach.
constexpr int kPatternRight = 400, kPatternBottom = 300;
// Where the button's owner asks to be: out of their way.
constexpr int kOwnerX = 500, kOwnerY = 400;

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // Made once and kept for the life of the process. The colour must stay equal to
        // kOwnerMarkPixel in the header, which tests compare with the screen.
        static const HBRUSH mark = CreateSolidBrush(RGB(0xc8, 0x1e, 0x28));
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // A client area of 200x100 gives a mark at (50, 25) of 100x50, so the rectangle runs from
        // (50, 25) to (150, 75).
        const testing_x11::Geometry m = OwnerMark(client.right, client.bottom);
        const RECT place{m.x, m.y, m.x + m.width, m.y + m.height};
        FillRect(dc, &place, mark);
        EndPaint(window, &paint);
        ++g_paints;
        return 0;
    }
    if (message == WM_LBUTTONDOWN)
        ++g_clicks;
    // g_buttonOwner is set only while ClickTest is taking clicks; outside that time a button click
    // falls through to the default procedure.
    if (message == WM_COMMAND && LOWORD(wParam) == kTestButtonId && HIWORD(wParam) == BN_CLICKED &&
        g_buttonOwner != nullptr) {
        // Only the first command of a run sets the start, so after several clicks the duration
        // covers the time from the first command's start to the latest one's end.
        if (g_commandsRun == 0)
            g_pressStart = std::chrono::steady_clock::now();
        RunOverlayTestCommand(*g_buttonOwner, g_header);
        // Counted after the command has returned, so a waiter that sees the full count knows those
        // commands are over.
        ++g_commandsRun;
        g_pressDuration =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_pressStart);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterOwnerClass()
{
    // The initialiser runs once per process, since registering the same class name again would
    // fail. A failure is remembered too, and later calls return it without another try.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = OwnerProcedure;
        windowClass.lpszClassName = "QuarrinWaylandTestOwner";
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        return RegisterClassA(&windowClass) != FALSE;
    }();
    return registered;
}

// Message boxes are closed as they come and counted, until the object goes; the screen overlay, a
// new window too, is not one of them.
class BoxCloser {
public:
    BoxCloser()
        : m_thread([this] {
              testing_x11::Probe closing;
              // A box stays among the top-level windows until its program handles the close
              // request, so later passes can find it again; this list keeps it from being counted
              // or closed twice.
              std::vector<Window> seen;
              while (!m_done.load()) {
                  for (Window box : closing.FindTopLevels(command_test::kBoxCaption))
                      if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
                          seen.push_back(box);
                          ++m_boxes;
                          closing.SendDeleteWindow(box);
                      }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {}
    ~BoxCloser() { Stop(); }
    // May be called more than once: the second call finds nothing to join and returns the same
    // count. The destructor relies on this after an explicit stop.
    int Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_boxes.load();
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<int> m_boxes{0};
    // Declared last because members are initialised in order of declaration: the thread uses the
    // flag and the counter as soon as it starts.
    std::thread m_thread;
};
}  // namespace

void CommandDesktop::SetUp()
{
    std::string why;
    // Must come before the first platform call, which connects to the display this desktop
    // provides. The width check that follows is in X pixels: two outputs 1280 wide at scale 2 give
    // 2 * 1280 / 2 = 1280.
    m_desktop = testing_wayland::WaylandDesktop::Start(m_options, why);
    ASSERT_NE(m_desktop, nullptr) << why;
    // The platform connects first, so that its error handler is the process's.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), m_options.outputs * m_options.width / m_options.scale);
    m_probe = std::make_unique<testing_x11::Probe>();
    // In the desktop's own folder, which goes with it.
    ASSERT_TRUE(m_folder.Enter(m_desktop->Folder() + "/work-XXXXXX"));
    g_desktop = this;
}

void CommandDesktop::TearDown()
{
    // Undone in reverse: the working folder lies inside the desktop's folder and the probe is
    // connected to its X server, so both are let go before the desktop.
    g_desktop = nullptr;
    m_folder.Leave(false);
    m_probe.reset();
    m_desktop.reset();
}

testing_wayland::WaylandDesktop& CommandDesktop::Desktop()
{
    if (g_desktop == nullptr || g_desktop->m_desktop == nullptr)
        std::abort();  // a test ran without its desktop: the environment's set-up failed
    return *g_desktop->m_desktop;
}

testing_x11::Probe& CommandDesktop::Probe()
{
    if (g_desktop == nullptr || g_desktop->m_probe == nullptr)
        std::abort();
    return *g_desktop->m_probe;
}

const testing_wayland::DesktopOptions& CommandDesktop::Options()
{
    if (g_desktop == nullptr)
        std::abort();
    return g_desktop->m_options;
}

testing::Environment* UseDesktop(const testing_wayland::DesktopOptions& options)
{
    // GoogleTest takes ownership of the object and calls its SetUp when the tests are run, so
    // registration has to happen before that, as the tests do from a namespace-scope initialiser.
    return testing::AddGlobalTestEnvironment(new CommandDesktop(options));
}

bool ShowPattern(int x, int y, int width, int height)
{
    // The pattern is a function of screen position, not of position in the window, so a test can
    // work out the expected pixel from X coordinates alone. The wait below checks the top-left
    // pixel only.
    CommandDesktop::Probe().ShowPatternWindow({x, y, width, height},
                                              [&](int i, int j) { return command_test::DesktopPattern(x + i, y + j); });
    return CommandDesktop::Probe().WaitFor([&] {
        const testing_x11::Block shown = ShownAtXPixels(x, y, 1, 1);
        return shown.width == 1 && shown.At(0, 0) == command_test::DesktopPattern(x, y);
    });
}

testing_x11::Block ShownAtXPixels(int x, int y, int width, int height)
{
    const int s = CommandDesktop::Options().scale;
    const testing_x11::Block all = CommandDesktop::Desktop().Capture();
    testing_x11::Block block;
    // A block that is partly outside the picture comes back empty rather than cut short, so
    // callers check its width. At scale 2, x = 100 and width 64 need a picture at least 328 wide;
    // the last column is read at 163 * 2 = 326.
    if (x < 0 || y < 0 || (x + width) * s > all.width || (y + height) * s > all.height)
        return block;
    block.width = width;
    block.height = height;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            block.pixels.push_back(all.At((x + i) * s, (y + j) * s));
    return block;
}

std::chrono::steady_clock::time_point LastPressStart()
{
    return g_pressStart;
}

std::chrono::milliseconds LastPressDuration()
{
    return g_pressDuration;
}

int OwnerPaints()
{
    // A running count, not a copy taken when the command ended: paints handled by the pumping
    // after it are included, until the next Press sets it to zero.
    return g_paints.load();
}

int OwnerClicksDuringPress()
{
    return g_clicksDuringPress;
}

int OwnerClicksAfterPress()
{
    return g_clicksAfterPress;
}

bool ClickReachedOwnerAfterwards()
{
    return g_clickReachedAfterwards;
}

int Press(const std::function<void(unsigned long ownerWindow)>& meanwhile)
{
    if (!RegisterOwnerClass())
        return -1;
    // Beside the block, out of its way; on a tiling desktop it takes what place it is given.
    const char* name = "Quarrin Wayland test owner";
    HWND window = CreateWindowExA(0, "QuarrinWaylandTestOwner", name, WS_POPUP, 500, 300, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr)
        return -1;
    CWnd owner;
    owner.SubclassWindow(window);
    ShowWindow(window, SW_SHOW);
    testing_x11::Probe& probe = CommandDesktop::Probe();
    testing_x11::PumpUntil([&] {
        const auto found = probe.FindTopLevels(name);
        return found.size() == 1 && probe.IsShown(found[0]) && g_paints > 0;
    });
    const auto found = probe.FindTopLevels(name);
    // Zero when the window was not found exactly once; the control click at the end is then left
    // out.
    const Window ownerWindow = found.size() == 1 ? found[0] : 0;
    // Reset after the owner has first been shown and painted, so that painting does not count as
    // part of the press.
    g_paints = 0;
    g_clicks = 0;
    // Has to be running before the command starts, because this thread is busy inside the command
    // while a box is open.
    BoxCloser closer;
    std::thread side;
    if (meanwhile)
        side = std::thread([&] { meanwhile(ownerWindow); });
    g_pressStart = std::chrono::steady_clock::now();
    RunOverlayTestCommand(owner, g_header);
    g_pressDuration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_pressStart);
    g_clicksDuringPress = g_clicks.load();
    // Joined before the queue is pumped, so that input the side thread sent late is still counted
    // below.
    if (side.joinable())
        side.join();
    const int boxes = closer.Stop();
    // Input the program kept while it was busy reaches the owner now.
    testing_x11::PumpPending();
    const int clicks = g_clicks.load();
    // With one click handled during the command and three in all, two were left in the queue.
    g_clicksAfterPress = clicks - g_clicksDuringPress;
    g_clickReachedAfterwards = false;
    if (meanwhile && ownerWindow != 0) {
        const testing_x11::Geometry geometry = probe.GeometryOf(ownerWindow);
        probe.Click(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2);
        // Compares with the count taken before this click, so earlier clicks cannot pass for it.
        g_clickReachedAfterwards = testing_x11::PumpUntil([clicks] { return g_clicks.load() > clicks; });
    }
    DestroyWindow(window);
    testing_x11::PumpPending();
    return boxes;
}

int ClickTest(int count, std::chrono::milliseconds apart, int& boxes, std::chrono::milliseconds& clicking)
{
    // Set first so that it is defined on the early returns; clicking is written only by the user
    // thread and stays untouched on them.
    boxes = 0;
    if (!RegisterOwnerClass())
        return -1;
    const char* name = "Quarrin Wayland test button owner";
    HWND window = CreateWindowExA(0, "QuarrinWaylandTestOwner", name, WS_POPUP, kOwnerX, kOwnerY, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    if (window == nullptr)
        return -1;
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of WM_COMMAND's wParam.
    HWND button = CreateWindowExA(0, "BUTTON", "Test", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 88, 23, window,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTestButtonId)), nullptr, nullptr);
    CWnd owner;
    owner.SubclassWindow(window);
    ShowWindow(window, SW_SHOW);
    testing_x11::Probe& probe = CommandDesktop::Probe();
    const WindowRecord* buttonRecord = LiveWindow(button);
    const Window buttonWindow = buttonRecord != nullptr ? buttonRecord->xwindow : 0;
    testing_x11::PumpUntil([&] {
        const auto found = probe.FindTopLevels(name);
        return found.size() == 1 && probe.IsShown(found[0]) && buttonWindow != 0 && probe.IsShown(buttonWindow) &&
               g_paints > 0;
    });
    // Some desktops put a new window at the top left, under the pattern the tests show there,
    // which would take the clicks, or place it late: it is asked to be where it asked to be until
    // it is, out of the pattern's way, and stays there a moment.
    using Clock = std::chrono::steady_clock;
    // The clock's epoch, far enough back for the first move request to go out without the 250 ms
    // pause that separates later ones.
    auto asked = Clock::time_point{};
    auto since = Clock::now();
    testing_x11::Geometry last;
    testing_x11::PumpUntil([&] {
        const testing_x11::Geometry g = probe.GeometryOf(buttonWindow);
        if (g.x != last.x || g.y != last.y || g.width != last.width) {
            last = g;
            since = Clock::now();
        }
        // Past either edge of the pattern is enough. With the owner at (500, 400) the button is at
        // about (510, 410) and clear; with the owner at (0, 0) it is at (10, 10), under the
        // pattern.
        const bool clear = g.width > 0 && (g.x >= kPatternRight || g.y >= kPatternBottom);
        if (!clear && Clock::now() - asked > std::chrono::milliseconds(250)) {
            MoveWindow(window, kOwnerX, kOwnerY, 200, 100, TRUE);
            asked = Clock::now();
        }
        // Any change seen in position or width restarts the 200 ms, because the clicking thread
        // reads the button's place once and aims every click there.
        return clear && Clock::now() - since > std::chrono::milliseconds(200);
    });
    g_buttonOwner = &owner;
    g_commandsRun = 0;
    BoxCloser closer;
    std::atomic<bool> clicked{false};
    std::thread user([&] {
        testing_x11::Probe clicker;
        const testing_x11::Geometry g = clicker.GeometryOf(buttonWindow);
        const auto first = std::chrono::steady_clock::now();
        for (int click = 0; click < count; ++click) {
            if (click > 0)
                std::this_thread::sleep_for(apart);
            clicker.Click(g.x + g.width / 2, g.y + g.height / 2);
        }
        clicking = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first);
        clicked = true;
    });
    // A press that is lost never comes: the time runs out instead.
    testing_x11::PumpUntil([&] { return clicked.load() && g_commandsRun >= count; }, 20000);
    // The thread uses this function's locals and references, so it must end before they go, even
    // when the wait above ran out of time.
    user.join();
    testing_x11::PumpPending();
    const int commands = g_commandsRun;
    boxes = closer.Stop();
    // Cleared while owner still exists, so that no later button message runs a command on a
    // destroyed object.
    g_buttonOwner = nullptr;
    DestroyWindow(window);
    testing_x11::PumpPending();
    return commands;
}

bool WaitUntilShown(const testing_x11::Block& expected, testing_x11::Block& actual)
{
    return CommandDesktop::Probe().WaitFor([&] {
        // Stored on every poll, so after a timeout the caller has the last picture to report
        // differences from.
        actual = ShownAtXPixels(100, 100, expected.width, expected.height);
        return actual.pixels == expected.pixels;
    });
}

}  // namespace wayland_test
