// How the program asks for the keyboard, seen in what it sends the server: for the dialog when it
// is shown, for the message box, and for the dialog again once the box is gone. With no window
// manager it sets the focus itself, each time. Under one it never does, as the passive input model
// it declares says: a new window's focus is the manager's to give (the program tells it the time of
// the user's input that led to the box, _NET_WM_USER_TIME), and the dialog is asked for again with
// _NET_ACTIVE_WINDOW, from an application, with the time of the user's last input. Never with
// CurrentTime.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "refusal_box.h"
#include "resource.h"
#include "steady_input.h"
#include "x11_request_watch.h"

#ifndef QUARRIN_DIALOG_TESTS_UNDER_OPENBOX
#error "QUARRIN_DIALOG_TESTS_UNDER_OPENBOX must say whether the tests run under openbox"
#endif

namespace {

using FocusRequests = DialogTest;

constexpr bool kUnderAManager = QUARRIN_DIALOG_TESTS_UNDER_OPENBOX != 0;

// The passive input model: the window takes keys (WM_HINTS input) and does not take part in
// focus changes itself (no WM_TAKE_FOCUS).
void ExpectPassiveInput(testing_x11::Probe& p, Window window, const char* which)
{
    XWMHints* hints = XGetWMHints(p.Connection(), window);
    ASSERT_NE(hints, nullptr) << which;
    EXPECT_NE(hints->flags & InputHint, 0) << which;
    EXPECT_EQ(hints->input, True) << which;
    XFree(hints);
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(p.Connection(), window, &protocols, &count) != 0) {
        const Atom takeFocus = p.AtomOf("WM_TAKE_FOCUS");
        EXPECT_EQ(std::count(protocols, protocols + count, takeFocus), 0) << which;
        XFree(protocols);
    }
}

TEST_F(FocusRequests, TheDialogTheBoxAndTheDialogAgainAreAskedForWithRealTimeStamps)
{
    testing_x11::FocusRequestWatch watch;
    ASSERT_TRUE(watch.Ok()) << "the server records no requests";
    ASSERT_TRUE(WriteRefusedImage());
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window dialogWindow = driver.DialogWindow();
        ExpectPassiveInput(p, dialogWindow, "the dialog");
        SteadyKey(p, XK_Tab, true);  // Shift+Tab from OK: Test
        SteadyKey(p, XK_space);
        const Window box = WaitForBox(p);
        ASSERT_NE(box, 0u) << "no message box";
        ASSERT_EQ(p.FocusWindow(), box) << "the message box does not have the focus";
        ExpectPassiveInput(p, box, "the box");
        const std::vector<unsigned long> userTime = p.Cardinals(box, "_NET_WM_USER_TIME");
        SteadyKey(p, XK_Return);
        ASSERT_TRUE(BoxIsGone(p));
        ASSERT_TRUE(p.WaitFor([&] { return p.FocusWindow() == dialogWindow; })) << "the dialog did not get it back";

        const XID program = watch.ClientOf(dialogWindow);
        std::vector<testing_x11::FocusRequest> mine;
        for (const testing_x11::FocusRequest& r : watch.Requests())
            if (r.client == program)
                mine.push_back(r);
        ASSERT_FALSE(mine.empty()) << "the program asked for nothing";
        for (const testing_x11::FocusRequest& r : mine) {
            EXPECT_EQ(r.activation, kUnderAManager)
                << (kUnderAManager ? "set the focus under a window manager" : "asked a window manager there is not");
            EXPECT_NE(r.time, static_cast<Time>(CurrentTime)) << "for window " << r.window;
            if (r.activation) {
                EXPECT_EQ(r.source, 1) << "for window " << r.window;
            }
        }
        EXPECT_EQ(mine.back().window, dialogWindow) << "the last gives the dialog the keyboard back";
        if (kUnderAManager) {
            ASSERT_EQ(userTime.size(), 1u) << "the manager was not told when the user asked for the box";
            EXPECT_NE(userTime.front(), static_cast<unsigned long>(CurrentTime));
            EXPECT_LE(userTime.front(), mine.back().time) << "the hand-back is stamped before the user's input";
            EXPECT_EQ(mine.back().active, box) << "the hand-back names the window that had the focus";
        } else {
            EXPECT_EQ(mine.front().window, dialogWindow) << "the first is for the dialog";
            const auto forBox = std::find_if(mine.begin(), mine.end(), [&](const auto& r) { return r.window == box; });
            ASSERT_NE(forBox, mine.end()) << "nothing asked for the box";
            EXPECT_GE(mine.back().time, forBox->time) << "the hand-back is stamped before the box's request";
        }
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
}

}  // namespace
