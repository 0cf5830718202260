// The message box under a window manager with a task bar, icewm: the box is transient for its
// owner and asks to be skipped, so the task bar keeps the one entry of the owner. Without asking,
// icewm gives every transient window an entry of its own.

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "box_driver.h"
#include "box_fixture.h"
#include "overlay_test_command.h"
#include "tga_picture.h"

namespace command_test {
namespace {

// icewm's defaults, not the preferences of whoever runs the tests.
[[maybe_unused]] testing::Environment* const g_display =
    UseDisplay({1024, 768, 24, true, true, false, {"icewm", "--config=/dev/null"}});

using testing_x11::Contains;

std::string WindowName(const testing_x11::Probe& p, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(p.Connection(), window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

// The window below from with that name, searched depth first; 0 when there is none.
Window FindNamed(const testing_x11::Probe& p, Window from, const std::string& name)
{
    for (Window child : p.Children(from)) {
        if (WindowName(p, child) == name)
            return child;
        if (Window found = FindNamed(p, child, name))
            return found;
    }
    return 0;
}

// icewm's task bar has one button per task, each a window inside the pane it names "TaskPane"
// (made at once, shown when the bar is next laid out).
int TaskButtons(const testing_x11::Probe& p)
{
    const Window pane = FindNamed(p, p.Root(), "TaskPane");
    if (pane == 0)
        return -1;
    return static_cast<int>(p.Children(pane).size());
}

// The window manager's clients of that name (_NET_CLIENT_LIST), wherever it has framed them.
Window ManagedClientNamed(const testing_x11::Probe& p, const std::string& name)
{
    for (unsigned long client : p.Cardinals(p.Root(), "_NET_CLIENT_LIST"))
        if (p.NameOf(static_cast<Window>(client)) == name)
            return static_cast<Window>(client);
    return 0;
}

using TaskBar = BoxTest;

TEST_F(TaskBar, TheBoxHasNoEntryOfItsOwn)
{
    ASSERT_TRUE(WriteTestTga(VariedPicture(8, 8), 10));  // refused: the box shows
    ASSERT_TRUE(probe.WaitFor([&] { return ManagedClientNamed(probe, "Quarrin command box owner") != 0; }));
    // The owner's entry: the task bar has caught up with the windows managed so far.
    int before = 0;
    ASSERT_TRUE(probe.WaitFor([&] { return (before = TaskButtons(probe)) >= 1; })) << "no task bar with an entry";

    Window box = 0;
    std::vector<Atom> states;
    int during = -1;
    bool gone = false;
    {
        BoxDriver driver([&](testing_x11::Probe& p) {
            const Atom focused = p.AtomOf("_NET_WM_STATE_FOCUSED");
            // Managed, and given the focus: icewm has made whatever entry it would make for it.
            p.WaitFor([&] {
                box = ManagedClientNamed(p, kBoxCaption);
                return box != 0 && p.IsShown(box) && Contains(p.Atoms(box, "_NET_WM_STATE"), focused);
            });
            if (box == 0)
                return;
            // icewm rewrites the state from its own idea of the window: the skip is what it keeps.
            // An entry is made a moment after the focus, so the count alone would not always see
            // one that should not be there; with the skip kept it never grows.
            states = p.Atoms(box, "_NET_WM_STATE");
            during = TaskButtons(p);
            Dismiss(p, box, Dismissal::Escape);
            gone = WaitUntilGone(p, box);
        });
        RunOverlayTestCommand(owner->Wnd(), header);
    }
    ASSERT_NE(box, 0u) << "no \"Error\" box was managed";
    EXPECT_TRUE(Contains(states, probe.AtomOf("_NET_WM_STATE_SKIP_TASKBAR")))
        << "icewm did not keep the box out of its task bar";
    EXPECT_TRUE(Contains(states, probe.AtomOf("_NET_WM_STATE_MODAL")));
    EXPECT_EQ(during, before) << "the box has an entry in the task bar";
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace command_test
