// The dialog under a real window manager, openbox: its frame, the manager's close request,
// keys and clicks through the manager's focus, minimising and restoring, and a click on the
// dialog while the refusal box is open.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "dialog_units.h"
#include "resource.h"
#include "steady_input.h"
#include "test_tga_file.h"

namespace {

using UnderOpenbox = DialogTest;

using testing_x11::Contains;

// A request to the window manager about a window, sent to the root as pagers and task bars send
// them: _NET_CLOSE_WINDOW carries the time and then the source, _NET_ACTIVE_WINDOW the source first.
void AskTheManager(testing_x11::Probe& p, Window window, const char* request, long first, long second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = p.AtomOf(request);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(p.Connection(), p.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    p.Sync();
}

constexpr long kFromAPager = 2;

void AskToClose(testing_x11::Probe& p, Window window)
{
    AskTheManager(p, window, "_NET_CLOSE_WINDOW", CurrentTime, kFromAPager);
}

void AskToActivate(testing_x11::Probe& p, Window window)
{
    AskTheManager(p, window, "_NET_ACTIVE_WINDOW", kFromAPager, CurrentTime);
}

// The window manager's frame round a client window: its ancestor that is a child of the root.
Window FrameOf(testing_x11::Probe& p, Window window)
{
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(p.Connection(), window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

long WmState(testing_x11::Probe& p, Window window)
{
    const std::vector<unsigned long> state = p.Cardinals(window, "WM_STATE");
    return state.empty() ? -1 : static_cast<long>(state.front());
}

TEST_F(UnderOpenbox, TheDialogIsFramedAtTheTemplatesPositionWithItsOwnSize)
{
    testing_x11::Probe probe;
    const BaseUnits base = MeasureDialogBaseUnits(probe.Connection());
    ASSERT_GT(base.x, 0);
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window client = driver.DialogWindow();
        const Window frame = FrameOf(p, client);
        ASSERT_NE(frame, client) << "the manager did not frame the dialog";
        // The template's position (0, 0) is the whole window's, frame included.
        const testing_x11::Geometry f = p.GeometryOf(frame), g = p.GeometryOf(client);
        EXPECT_EQ(f.x, 0);
        EXPECT_EQ(f.y, 0);
        EXPECT_GT(g.y, f.y) << "no title bar above the client area";
        EXPECT_EQ(g.width, HorizontalUnitsToPixels(320, base));
        EXPECT_EQ(g.height, VerticalUnitsToPixels(200, base));

        // The manager publishes these a moment after it shows the window.
        EXPECT_TRUE(p.WaitFor([&] { return Contains(p.Atoms(p.Root(), "_NET_CLIENT_LIST"), client); }))
            << "not in the task list";
        EXPECT_TRUE(p.WaitFor(
            [&] { return Contains(p.Atoms(client, "_NET_WM_ALLOWED_ACTIONS"), p.AtomOf("_NET_WM_ACTION_CLOSE")); }));
        const std::vector<Atom> actions = p.Atoms(client, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_FALSE(Contains(actions, p.AtomOf("_NET_WM_ACTION_RESIZE"))) << "a modal frame has a fixed size";

        ASSERT_TRUE(driver.Settle());
        const std::string path = std::string(QUARRIN_DIALOG_SCREENSHOT_DIR) + "/quarrin_dialog_openbox.png";
        EXPECT_TRUE(testing_x11::SavePng(path, p.ReadScreen(f.x, f.y, f.width, f.height)));
        std::printf("screenshot of the dialog under openbox: %s\n", path.c_str());
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

struct Gesture {
    const char* name;
    std::vector<unsigned long> keys;  // keysyms, Shift never held
    bool closeByManager;              // _NET_CLOSE_WINDOW, which the manager turns into WM_DELETE_WINDOW
    int click;                        // a control to click, or 0
    INT_PTR result;
};

// Names the case in test output.
void PrintTo(const Gesture& c, std::ostream* out)
{
    *out << c.name;
}

class UnderOpenboxTheDialogEnds : public DialogTestWithParam<Gesture> {};

TEST_P(UnderOpenboxTheDialogEnds, AsTheUserSays)
{
    const Gesture& c = GetParam();
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        for (unsigned long key : c.keys)
            SteadyKey(p, key);
        if (c.click != 0)
            SteadyClick(p, driver.CentreOf(c.click));
        if (c.closeByManager)
            AskToClose(p, driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued) << "the dialog did not end by itself";
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(CommandsIn(run.log), std::vector<int>{static_cast<int>(c.result)});
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, UnderOpenboxTheDialogEnds,
                         testing::Values(Gesture{"TheManagersCloseBoxMeansCancel", {}, true, 0, IDCANCEL},
                                         Gesture{"EnterPressesOk", {XK_Return}, false, 0, IDOK},
                                         Gesture{"EscapeMeansCancel", {XK_Escape}, false, 0, IDCANCEL},
                                         Gesture{"TabThenSpacePressesCancel", {XK_Tab, XK_space}, false, 0, IDCANCEL},
                                         Gesture{"ClickOnOk", {}, false, IDOK, IDOK},
                                         Gesture{"ClickOnCancel", {}, false, IDCANCEL, IDCANCEL}),
                         [](const testing::TestParamInfo<Gesture>& p) { return std::string(p.param.name); });

struct Iconify {
    const char* name;
    bool byTheProgram;  // ShowWindow(SW_MINIMIZE) in the program, or the manager asked by another client
};

// Names the case in test output.
void PrintTo(const Iconify& c, std::ostream* out)
{
    *out << c.name;
}

class UnderOpenboxMinimised : public DialogTestWithParam<Iconify> {};

// Under a window manager the manager minimises: the platform's IsIconic follows the WM_STATE that
// the manager sets, both ways.
TEST_P(UnderOpenboxMinimised, IsIconicFollowsWmState)
{
    const Iconify& c = GetParam();
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window w = driver.DialogWindow();
        // Shown and focused is not yet marked: the manager may write WM_STATE a little later.
        ASSERT_TRUE(p.WaitFor([&] { return WmState(p, w) == NormalState; }))
            << "the manager did not mark the dialog normal; WM_STATE is " << WmState(p, w);
        if (c.byTheProgram) {
            bool iconicAtOnce = true;
            ASSERT_TRUE(driver.OnDialogThread([&] {
                ShowWindow(driver.Windows().dialog, SW_MINIMIZE);
                iconicAtOnce = IsIconic(driver.Windows().dialog) != FALSE;
            }));
            EXPECT_FALSE(iconicAtOnce) << "iconic before the manager said so";
        } else {
            XIconifyWindow(p.Connection(), w, DefaultScreen(p.Connection()));
            p.Sync();
        }
        EXPECT_TRUE(p.WaitFor([&] { return WmState(p, w) == IconicState; })) << "the manager did not minimise it";
        EXPECT_TRUE(Contains(p.Atoms(w, "_NET_WM_STATE"), p.AtomOf("_NET_WM_STATE_HIDDEN")));
        EXPECT_TRUE(driver.WaitForLog([](const std::vector<LoggedMessage>& log) {
            return !log.empty() && log.back().message == WM_SIZE && log.back().wParam == SIZE_MINIMIZED &&
                   log.back().iconic;
        })) << "the dialog was not told it is minimised, or IsIconic says it is not";

        AskToActivate(p, w);
        EXPECT_TRUE(p.WaitFor([&] { return WmState(p, w) == NormalState; })) << "the manager did not restore it";
        EXPECT_TRUE(driver.WaitForLog([](const std::vector<LoggedMessage>& log) {
            return !log.empty() && log.back().message == WM_SIZE && log.back().wParam == SIZE_RESTORED &&
                   !log.back().iconic;
        })) << "the dialog was not told it is restored, or IsIconic says it is still minimised";
        bool iconic = true;
        EXPECT_TRUE(driver.OnDialogThread([&] { iconic = IsIconic(driver.Windows().dialog) != FALSE; }));
        EXPECT_FALSE(iconic);
        // Restored, it has the keyboard again.
        EXPECT_TRUE(p.WaitFor([&] { return p.IsShown(w) && p.FocusWindow() == w; }));
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, UnderOpenboxMinimised,
                         testing::Values(Iconify{"ByAnotherClientsRequest", false}, Iconify{"ByTheProgram", true}),
                         [](const testing::TestParamInfo<Iconify>& p) { return std::string(p.param.name); });

// openbox passes on a click on a window that a modal box blocks: the dialog must drop it, and
// the box goes on answering its own button.
TEST_F(UnderOpenbox, AClickOnTheDialogWhileTheRefusalBoxIsOpenDoesNothing)
{
    ASSERT_TRUE(WriteTestTga(10, 1, 1, {0xFF000000u}));
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const ScreenPoint test = driver.CentreOf(IDC_TEST), ok = driver.CentreOf(IDOK);
        SteadyClick(p, test);
        Window box = 0;
        ASSERT_TRUE(p.WaitFor([&] {
            const std::vector<Window> found = p.FindTopLevels("Error");
            box = found.empty() ? 0 : found.front();
            return box != 0 && p.IsShown(box) && p.FocusWindow() == box;
        })) << "no message box with the focus";
        SteadyClick(p, ok);
        SteadyClick(p, test);
        // Pointer input stays in order: the box's own button, clicked next, comes after them.
        const std::vector<Window> boxButtons = p.Children(box);
        ASSERT_EQ(boxButtons.size(), 1u);
        const testing_x11::Geometry button = p.GeometryOf(boxButtons.front());
        SteadyClick(p, ScreenPoint{button.x + button.width / 2, button.y + button.height / 2});
        EXPECT_TRUE(p.WaitFor([&] { return p.FindTopLevels("Error").empty(); })) << "the box did not close";
        EXPECT_TRUE(p.WaitFor([&] { return p.FocusWindow() == driver.DialogWindow(); }));
        ASSERT_TRUE(driver.Settle());
        EXPECT_EQ(driver.Commands(), std::vector<int>{IDC_TEST}) << "a click meant for the dialog got through";
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
    EXPECT_EQ(run.result, IDCANCEL);
}

}  // namespace
