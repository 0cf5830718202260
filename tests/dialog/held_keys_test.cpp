// Keys held down until the server repeats them: a held key is one press, however long it is held.
// Space held on a button presses it once; Enter and Escape held end the dialog once; a key held
// on the message box dismisses the box once and nothing of it reaches the dialog behind. Each case
// runs with the server's own detectable auto-repeat and without it, where the server sends a held
// key as release and press pairs and the platform must see them for what they are.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "refusal_box.h"
#include "resource.h"
#include "steady_input.h"
#include "winapi/input/keyboard_keys.h"

namespace {

constexpr int kRepeats = 4;  // how many times the server repeats the key before it is let go

bool KeyIsDown(testing_x11::Probe& p, KeyCode code)
{
    char keys[32] = {};
    XQueryKeymap(p.Connection(), keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

// Holds the key until the server has repeated it kRepeats times, then lets it go. The probe sees
// the repeats as a client that also listens to the windows where the keys can land: the root (for
// when the window with the focus goes while the key is down) and the windows given.
void HoldKey(testing_x11::Probe& p, unsigned long keysym, const std::vector<Window>& windows)
{
    Display* d = p.Connection();
    const KeyCode code = XKeysymToKeycode(d, keysym);
    ASSERT_NE(code, 0);
    std::vector<Window> watched = windows;
    watched.push_back(p.Root());
    for (Window window : watched) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, window, &attributes) != 0)
            XSelectInput(d, window, attributes.your_event_mask | KeyPressMask | KeyReleaseMask);
    }
    p.Sync();
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    p.Sync();
    int presses = 0;
    const bool repeated = p.WaitFor([&] {
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == KeyPress && event.xkey.keycode == code)
                ++presses;
        }
        return presses > kRepeats;
    });
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    p.Sync();
    EXPECT_TRUE(repeated) << "the server repeated the key " << presses - 1 << " times";
    EXPECT_TRUE(p.WaitFor([&] { return !KeyIsDown(p, code); }));
}

// The server repeats held keys soon and often, so that a hold is short.
void RepeatKeysFast(testing_x11::Probe& p)
{
    XkbSetAutoRepeatRate(p.Connection(), XkbUseCoreKbd, 150, 25);
    XAutoRepeatOn(p.Connection());
    p.Sync();
}

// Makes the platform do without the server's detectable auto-repeat, or makes sure it has it.
void ChooseRepeatPath(DialogDriver& driver, bool serverRepeat)
{
    bool done = false;
    ASSERT_TRUE(driver.OnDialogThread([&] { done = UseServerKeyRepeat(serverRepeat); }));
    ASSERT_TRUE(done) << "the server would not " << (serverRepeat ? "turn on" : "turn off")
                      << " detectable auto-repeat";
}

std::string PathName(bool serverRepeat)
{
    return serverRepeat ? "ServerRepeat" : "LookAhead";
}

struct HeldOnDialog {
    const char* name;
    unsigned long keysym;
    bool focusTest;             // Shift+Tab to Test first
    std::vector<int> commands;  // what the dialog is sent while the key is held and let go
    bool ends;                  // the dialog ends with the key; otherwise Escape ends it after
};

// Names the case in test output.
void PrintTo(const HeldOnDialog& c, std::ostream* out)
{
    *out << c.name;
}

class KeyHeldOnDialog : public DialogTestWithParam<std::tuple<HeldOnDialog, bool>> {};

TEST_P(KeyHeldOnDialog, ActsOnce)
{
    const auto& [c, serverRepeat] = GetParam();
    // no test.tga: Test does nothing visible
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        RepeatKeysFast(p);
        ChooseRepeatPath(driver, serverRepeat);
        if (c.focusTest)
            SteadyKey(p, XK_Tab, true);
        HoldKey(p, c.keysym, {driver.DialogWindow()});
        if (c.ends) {
            EXPECT_TRUE(driver.WaitForRunEnd());
            return;
        }
        ASSERT_TRUE(driver.Settle());
        EXPECT_EQ(driver.Commands(), c.commands);
        EXPECT_FALSE(driver.RunEnded());
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    std::vector<int> expected = c.commands;
    if (!c.ends)
        expected.push_back(IDCANCEL);
    EXPECT_EQ(CommandsIn(run.log), expected);
    EXPECT_EQ(run.result, c.ends ? c.commands.back() : IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    HeldKeys, KeyHeldOnDialog,
    testing::Combine(testing::Values(HeldOnDialog{"SpaceOnTest", XK_space, true, {IDC_TEST}, false},
                                     HeldOnDialog{"Enter", XK_Return, false, {IDOK}, true},
                                     HeldOnDialog{"Escape", XK_Escape, false, {IDCANCEL}, true}),
                     testing::Values(true, false)),
    [](const testing::TestParamInfo<std::tuple<HeldOnDialog, bool>>& p) {
        return std::string(std::get<0>(p.param).name) + PathName(std::get<1>(p.param));
    });

class KeyHeldOnMessageBox : public DialogTestWithParam<std::tuple<unsigned long, bool>> {};

TEST_P(KeyHeldOnMessageBox, DismissesItOnceAndLeavesTheDialogAlone)
{
    const auto& [keysym, serverRepeat] = GetParam();
    ASSERT_TRUE(WriteRefusedImage());  // Test shows the message box
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        RepeatKeysFast(p);
        ChooseRepeatPath(driver, serverRepeat);
        SteadyKey(p, XK_Tab, true);  // Shift+Tab from OK: Test
        SteadyKey(p, XK_space);
        const Window box = WaitForBox(p);
        ASSERT_NE(box, 0u) << "no message box";

        HoldKey(p, keysym, {box, driver.DialogWindow()});
        EXPECT_TRUE(BoxIsGone(p)) << "the box stayed";
        EXPECT_TRUE(p.WaitFor([&] { return p.FocusWindow() == driver.DialogWindow(); }));
        ASSERT_TRUE(driver.Settle());
        EXPECT_EQ(driver.Commands(), std::vector<int>{IDC_TEST}) << "the held key reached the dialog";
        EXPECT_FALSE(driver.RunEnded());
        EXPECT_TRUE(p.FindTopLevels(kBoxCaption).empty()) << "a second box came";
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
    EXPECT_EQ(run.result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(HeldKeys, KeyHeldOnMessageBox,
                         testing::Combine(testing::Values(XK_space, XK_Return, XK_Escape),
                                          testing::Values(true, false)),
                         [](const testing::TestParamInfo<std::tuple<unsigned long, bool>>& p) {
                             const unsigned long key = std::get<0>(p.param);
                             const char* name = key == XK_space ? "Space" : key == XK_Return ? "Enter" : "Escape";
                             return std::string(name) + PathName(std::get<1>(p.param));
                         });

}  // namespace
