// The message box that Test shows for a test.tga it refuses (type 10, run-length encoded), over
// the dialog: while it is open the dialog goes on repainting but takes no input, and once it is
// dismissed the dialog has the keyboard again, with the focus where it was.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "refusal_box.h"
#include "resource.h"
#include "steady_input.h"

namespace {

using RefusalBox = DialogTest;

// A key press and release sent straight to a window, as another program can send them whoever
// has the input focus.
void SendKeyTo(testing_x11::Probe& p, Window window, unsigned long keysym)
{
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = p.Connection();
        event.xkey.window = window;
        event.xkey.root = p.Root();
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = 1;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(p.Connection(), keysym);
        XSendEvent(p.Connection(), window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    p.Sync();
}

// A window of another program over part of the dialog, shown and taken away again: what it
// covered must be painted afresh by the dialog.
void CoverAndUncover(testing_x11::Probe& p, int x, int y, int width, int height)
{
    Display* d = p.Connection();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    const Window cover =
        XCreateWindow(d, p.Root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, cover);
    p.Sync();
    EXPECT_TRUE(p.WaitFor([&] { return p.ReadScreen(x + width / 2, y + height / 2, 1, 1).At(0, 0) == 0xFF00FFu; }))
        << "the cover did not show";
    XDestroyWindow(d, cover);
    p.Sync();
}

TEST_F(RefusalBox, TheDialogKeepsRepaintingAndTakesNoInputWhileTheBoxIsOpen)
{
    ASSERT_TRUE(WriteRefusedImage());
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const ScreenPoint test = driver.CentreOf(IDC_TEST), ok = driver.CentreOf(IDOK);
        SteadyClick(p, test);
        const Window box = WaitForBox(p);
        ASSERT_NE(box, 0u) << "no message box";
        EXPECT_EQ(p.TransientFor(box), driver.DialogWindow());

        // The dialog's messages go on arriving inside the box's loop: this runs in its WM_PAINT.
        ASSERT_TRUE(driver.Settle());
        const testing_x11::Block before = driver.ReadControl(IDC_TEST);
        int dark = 0;
        for (std::uint32_t pixel : before.pixels)
            dark += testing_x11::Channel(pixel, 1) < 0x60 ? 1 : 0;
        ASSERT_GT(dark, 10) << "the Test button shows no text and frame to compare";
        CoverAndUncover(p, 0, 0, 200, 60);
        EXPECT_TRUE(p.WaitFor([&] { return driver.ReadControl(IDC_TEST).pixels == before.pixels; }))
            << "the Test button was not repainted while the box is open";

        // Input meant for the dialog: clicks on its buttons, its close box, keys sent to it.
        SteadyClick(p, test);
        SteadyClick(p, ok);
        p.SendDeleteWindow(driver.DialogWindow());
        for (unsigned long key : {XK_Escape, XK_Return, XK_space})
            SendKeyTo(p, driver.DialogWindow(), key);
        ASSERT_TRUE(driver.Settle());
        EXPECT_EQ(driver.Commands(), std::vector<int>{IDC_TEST}) << "the dialog took input while the box was open";
        EXPECT_FALSE(driver.RunEnded());
        EXPECT_TRUE(p.IsShown(box)) << "input meant for the dialog reached the box";

        // The box kept the keyboard: Enter dismisses it. Then the dialog has the keyboard again.
        EXPECT_EQ(p.FocusWindow(), box);
        SteadyKey(p, XK_Return);
        ASSERT_TRUE(BoxIsGone(p));
        EXPECT_TRUE(p.WaitFor([&] { return p.FocusWindow() == driver.DialogWindow(); }));
        // A key sent the same way as those above now reaches the dialog: those were dropped
        // because of the box.
        SendKeyTo(p, driver.DialogWindow(), XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDCANCEL}));
    EXPECT_EQ(run.result, IDCANCEL);
}

// A person who pressed Test with the keyboard dismisses the box with Enter and can press Test
// again with Space: the focus comes back to the button that had it.
TEST_F(RefusalBox, AfterTheBoxTheFocusIsBackOnTheButtonThatHadIt)
{
    ASSERT_TRUE(WriteRefusedImage());
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        SteadyKey(p, XK_Tab, true);  // Shift+Tab from OK: Test
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            SteadyKey(p, XK_space);
            ASSERT_NE(WaitForBox(p), 0u) << "no message box";
            SteadyKey(p, XK_Return);
            ASSERT_TRUE(BoxIsGone(p));
            ASSERT_TRUE(p.WaitFor([&] { return p.FocusWindow() == driver.DialogWindow(); }));
            HWND focus = nullptr;
            ASSERT_TRUE(driver.OnDialogThread([&] { focus = GetFocus(); }));
            EXPECT_EQ(focus, driver.ControlHandle(IDC_TEST));
        }
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(CommandsIn(run.log), (std::vector<int>{IDC_TEST, IDC_TEST, IDCANCEL}));
    EXPECT_EQ(run.result, IDCANCEL);
}

}  // namespace
