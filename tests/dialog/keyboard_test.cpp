// The dialog's keyboard and close box, through real key presses and the close box's message:
// Tab and Shift+Tab walk OK, Cancel, Test; Space presses the focused button; Enter the default
// button, OK; Escape and the close box mean Cancel.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "resource.h"
#include "steady_input.h"

namespace {

using DialogKeyboard = DialogTest;

struct Keystroke {
    unsigned long keysym;
    bool shift;
};
constexpr Keystroke kTab{XK_Tab, false};
constexpr Keystroke kShiftTab{XK_Tab, true};
constexpr Keystroke kSpace{XK_space, false};
constexpr Keystroke kEnter{XK_Return, false};
constexpr Keystroke kEscape{XK_Escape, false};

HWND FocusedWindow(DialogDriver& driver)
{
    HWND focus = nullptr;
    EXPECT_TRUE(driver.OnDialogThread([&] { focus = GetFocus(); }));
    return focus;
}

TEST_F(DialogKeyboard, TabAndShiftTabWalkOkCancelTestRoundAndBack)
{
    struct Step {
        Keystroke key;
        int focusAfter;
    };
    const Step steps[] = {
        {kTab, IDCANCEL},      {kTab, IDC_TEST},      {kTab, IDOK},  // and round again
        {kShiftTab, IDC_TEST}, {kShiftTab, IDCANCEL}, {kShiftTab, IDOK},
    };
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        EXPECT_EQ(FocusedWindow(driver), driver.ControlHandle(IDOK)) << "at the start";
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1) + (steps[i].key.shift ? ", Shift+Tab" : ", Tab"));
            SteadyKey(driver.Probe(), steps[i].key.keysym, steps[i].key.shift);
            EXPECT_EQ(FocusedWindow(driver), driver.ControlHandle(steps[i].focusAfter));
        }
        EXPECT_TRUE(driver.Commands().empty()) << "moving the focus presses nothing";
        SteadyKey(driver.Probe(), XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

struct KeyCase {
    const char* name;
    std::vector<Keystroke> keys;
    bool thenCloseBox;          // the window manager's close message after the keys
    std::vector<int> commands;  // what the dialog is sent, in order
    INT_PTR result;             // what DoModal returns
};

// Names the case in test output.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogEnds : public DialogTestWithParam<KeyCase> {};

TEST_P(DialogEnds, AsTheKeysOrTheCloseBoxSay)
{
    const KeyCase& c = GetParam();
    // no test.tga: Test does nothing visible
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        for (const Keystroke& key : c.keys)
            SteadyKey(driver.Probe(), key.keysym, key.shift);
        if (c.thenCloseBox)
            driver.Probe().SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued) << "the dialog did not end by itself";
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(CommandsIn(run.log), c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    DialogKeyboard, DialogEnds,
    testing::Values(
        KeyCase{"EnterPressesTheDefaultButtonOk", {kEnter}, false, {IDOK}, IDOK},
        KeyCase{"EscapeMeansCancel", {kEscape}, false, {IDCANCEL}, IDCANCEL},
        KeyCase{"TheCloseBoxMeansCancel", {}, true, {IDCANCEL}, IDCANCEL},
        KeyCase{"SpacePressesOkWhichHasTheFocusAtFirst", {kSpace}, false, {IDOK}, IDOK},
        KeyCase{"SpaceOnCancelAfterTab", {kTab, kSpace}, false, {IDCANCEL}, IDCANCEL},
        KeyCase{"SpaceOnCancelAfterShiftTabTwice", {kShiftTab, kShiftTab, kSpace}, false, {IDCANCEL}, IDCANCEL},
        // Test runs the command and the dialog stays; the next Tab wraps round to OK.
        KeyCase{"SpaceOnTestKeepsTheDialogThenTabWrapsToOk",
                {kTab, kTab, kSpace, kTab, kSpace},
                false,
                {IDC_TEST, IDOK},
                IDOK},
        KeyCase{"EscapeAfterSpaceOnTest", {kShiftTab, kSpace, kEscape}, false, {IDC_TEST, IDCANCEL}, IDCANCEL},
        KeyCase{"TheCloseBoxWithTheFocusOnTest", {kShiftTab}, true, {IDCANCEL}, IDCANCEL}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

}  // namespace
