// What the program's top-level windows tell a window manager about themselves and how they answer
// it, with no window manager running: the process behind each window, pings answered even while a
// modal box blocks the dialog, the box kept out of task lists and drawn with an edge of its own.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "refusal_box.h"
#include "resource.h"
#include "steady_input.h"

namespace {

using WindowManagerManners = DialogTest;

#ifndef QUARRIN_DIALOG_TESTS_SCALE
#define QUARRIN_DIALOG_TESTS_SCALE 1
#endif

// The desktop's scale the test server's resources set (1: none).
constexpr int kScale = QUARRIN_DIALOG_TESTS_SCALE;

using testing_x11::Contains;

std::string HostName()
{
    char host[HOST_NAME_MAX + 1] = {};
    return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

std::string ClientMachine(testing_x11::Probe& p, Window window)
{
    XTextProperty text{};
    if (XGetWMClientMachine(p.Connection(), window, &text) == 0)
        return "(none)";
    std::string machine(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return machine;
}

// Sends a window manager's ping to the window, and waits for the answer on the root: the same
// message with the root as its window, the time stamp and the client window kept.
testing::AssertionResult AnswersPing(testing_x11::Probe& p, Window window, long stamp)
{
    Display* d = p.Connection();
    const Atom protocols = p.AtomOf("WM_PROTOCOLS"), ping = p.AtomOf("_NET_WM_PING");
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, p.Root(), &attributes);
    XSelectInput(d, p.Root(), attributes.your_event_mask | SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(d, window, False, NoEventMask, &event);
    p.Sync();
    const bool answered = p.WaitFor([&] {
        XEvent reply{};
        while (XCheckTypedWindowEvent(d, p.Root(), ClientMessage, &reply))
            if (reply.xclient.message_type == protocols && reply.xclient.format == 32 &&
                static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp &&
                static_cast<Window>(reply.xclient.data.l[2]) == window)
                return true;
        return false;
    });
    XSelectInput(d, p.Root(), attributes.your_event_mask);
    p.Sync();
    return answered ? testing::AssertionSuccess()
                    : testing::AssertionFailure() << "no answer on the root to the ping of window " << window;
}

void ExpectOwnedByThisProcess(testing_x11::Probe& p, Window window)
{
    EXPECT_EQ(p.Cardinals(window, "_NET_WM_PID"), std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
    EXPECT_EQ(ClientMachine(p, window), HostName());
    EXPECT_TRUE(Contains(p.Atoms(window, "WM_PROTOCOLS"), p.AtomOf("_NET_WM_PING")));
}

// The refusal box, shown with the focus; 0 if it does not come.
Window OpenBox(DialogDriver& driver)
{
    testing_x11::Probe& p = driver.Probe();
    SteadyClick(p, driver.CentreOf(IDC_TEST));
    return WaitForBox(p);
}

// Escape takes the box down, then a second Escape ends the dialog.
void EscapeBoxThenDialog(DialogDriver& driver)
{
    testing_x11::Probe& p = driver.Probe();
    SteadyKey(p, XK_Escape);
    EXPECT_TRUE(BoxIsGone(p));
    // The box gone, the dialog must have the focus back before the key that ends it, and have
    // finished taking the box down (as the held-key tests' last Escape waits): an Escape that
    // comes while it still is can be lost.
    EXPECT_TRUE(p.WaitFor([&] { return p.FocusWindow() == driver.DialogWindow(); }));
    ASSERT_TRUE(driver.Settle());
    SteadyKey(p, XK_Escape);
}

TEST_F(WindowManagerManners, EachWindowSaysItsProcessAndAnswersPingsWhileTheBoxIsOpen)
{
    ASSERT_TRUE(WriteRefusedImage());
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window main = driver.DialogWindow();
        ExpectOwnedByThisProcess(p, main);
        EXPECT_TRUE(AnswersPing(p, main, 1001));

        const Window box = OpenBox(driver);
        ASSERT_NE(box, 0u) << "no message box";
        ExpectOwnedByThisProcess(p, box);
        EXPECT_EQ(p.TransientFor(box), main);
        const std::vector<Atom> states = p.Atoms(box, "_NET_WM_STATE");
        EXPECT_TRUE(Contains(states, p.AtomOf("_NET_WM_STATE_MODAL")));
        EXPECT_TRUE(Contains(states, p.AtomOf("_NET_WM_STATE_SKIP_TASKBAR"))) << "the box would have a task-bar entry";
        // The dialog takes no input while the box is open, but the program is alive: both answer.
        EXPECT_TRUE(AnswersPing(p, main, 1002));
        EXPECT_TRUE(AnswersPing(p, box, 1003));

        EscapeBoxThenDialog(driver);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
}

// The box and the dialog behind it are both the colour of a dialog: with no frame from a window
// manager, the box is told apart by an edge of its own, a line all round it as wide as a pixel at
// the desktop's scale.
TEST_F(WindowManagerManners, WithNoWindowManagerTheBoxHasAnEdgeOfItsOwn)
{
    ASSERT_TRUE(WriteRefusedImage());
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window box = OpenBox(driver);
        ASSERT_NE(box, 0u) << "no message box";
        const testing_x11::Geometry dialogArea = p.GeometryOf(driver.DialogWindow());
        const testing_x11::Geometry g = p.GeometryOf(box);
        const int edge = kScale, around = kScale + 1;  // the edge, and a pixel more on each side
        ASSERT_TRUE(g.x - around >= dialogArea.x && g.y - around >= dialogArea.y &&
                    g.x + g.width + around <= dialogArea.x + dialogArea.width &&
                    g.y + g.height + around <= dialogArea.y + dialogArea.height)
            << "the box and its edge should lie over the dialog";
        ASSERT_TRUE(driver.Settle());
        const testing_x11::Block seen =
            p.ReadScreen(g.x - around, g.y - around, g.width + 2 * around, g.height + 2 * around);
        ASSERT_EQ(seen.width, g.width + 2 * around);
        // How far a pixel is from the outside of what was read: 0 is the dialog behind, 1 to edge
        // the edge, edge + 1 the box's own face.
        const auto ring = [&](int x, int y) { return std::min({x, y, seen.width - 1 - x, seen.height - 1 - y}); };
        const std::uint32_t face = seen.At(around + 1, around + 1);
        std::set<std::uint32_t> edgePixels, faceRing;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const int r = ring(x, y);
                if (r >= 1 && r <= edge)
                    edgePixels.insert(seen.At(x, y));
                else if (r == edge + 1)
                    faceRing.insert(seen.At(x, y));
            }
        EXPECT_EQ(edgePixels.size(), 1u) << "the edge is not " << edge << " pixel(s) of one colour all round";
        EXPECT_EQ(faceRing, std::set<std::uint32_t>{face}) << "the edge is wider than " << edge << " pixel(s)";
        EXPECT_EQ(edgePixels.count(face), 0u) << "the edge has the box's own colour: the box runs into the dialog";
        for (const std::uint32_t pixel : edgePixels)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_GE(std::abs(static_cast<int>(testing_x11::Channel(pixel, channel)) -
                                   static_cast<int>(testing_x11::Channel(face, channel))),
                          0x40)
                    << "the edge is hard to tell from the box's face";

        const std::string shot = std::string(QUARRIN_DIALOG_SCREENSHOT_DIR) + "/box_over_the_dialog_" +
                                 std::to_string(96 * kScale) + "dpi.png";
        EXPECT_TRUE(
            testing_x11::SavePng(shot, p.ReadScreen(dialogArea.x, dialogArea.y, dialogArea.width, dialogArea.height)));
        std::printf("the box over the dialog: %s\n", shot.c_str());
        EscapeBoxThenDialog(driver);
    });
    EXPECT_FALSE(run.rescued);
}

}  // namespace
