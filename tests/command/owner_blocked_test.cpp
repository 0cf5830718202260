// While the command's box is open its owner takes no input (a click, keys, the close request are
// dropped) but goes on repainting; once the box goes, the owner has the focus and its input again.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "box_driver.h"
#include "box_fixture.h"
#include "overlay_test_command.h"
#include "platform_pump.h"
#include "tga_picture.h"

namespace command_test {
namespace {

// What reached the owner while the box was open, seen by the driver.
struct WhileOpen {
    Window box = 0;
    int clicks = -1, keys = -1, closes = -1;
    bool focusedOwner = false;  // the focus, put on the owner, went on to the box
    bool coveredShowsProbeWindow = false;
    bool repainted = false;
    bool gone = false;
};

using OwnerOfTheBox = BoxTest;

TEST_F(OwnerOfTheBox, TakesNoInputButRepaintsWhileTheBoxIsOpen)
{
    ASSERT_TRUE(WriteTestTga(VariedPicture(8, 8), 9));  // 9: run-length encoded colour-mapped
    // A spot of the owner that the box, centred over it, leaves free.
    const int spotX = kOwnerX + 20, spotY = kOwnerY + 20;
    const std::vector<Window> before = probe.RootChildren();
    const int clicksBefore = owner->clicks, keysBefore = owner->keys, closesBefore = owner->closes;
    const Window ownerWindow = owner->XWindow();
    const std::uint32_t ownerPixel = owner->PaintedPixel();
    const int paintsBefore = owner->paints;
    WhileOpen seen;
    {
        BoxDriver driver([&](testing_x11::Probe& p) {
            seen.box = WaitForNewTopLevel(p, before, kBoxCaption);
            if (seen.box == 0 || !WaitForFocus(p, seen.box))
                return;
            Display* display = p.Connection();

            p.Click(spotX, spotY);
            // Keys sent while the owner has the focus are dropped, and the owner hands the focus
            // on to its box.
            XSetInputFocus(display, ownerWindow, RevertToParent, CurrentTime);
            p.Key(XK_a);
            seen.focusedOwner = WaitForFocus(p, seen.box);
            p.SendDeleteWindow(ownerWindow);

            // A window of the probe's over the spot, then gone: the owner must paint the spot
            // again. The platform handles its events in order, so once that repaint shows, the
            // input above has been seen too.
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
            const Window cover =
                XCreateWindow(display, p.Root(), spotX - 10, spotY - 10, 40, 30, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
            XMapWindow(display, cover);
            seen.coveredShowsProbeWindow =
                p.WaitFor([&] { return p.IsShown(cover) && p.ReadScreen(spotX, spotY, 1, 1).At(0, 0) == 0; });
            XDestroyWindow(display, cover);
            seen.repainted = p.WaitFor([&] {
                return p.ReadScreen(spotX, spotY, 1, 1).At(0, 0) == ownerPixel && owner->paints > paintsBefore;
            });
            seen.clicks = owner->clicks;
            seen.keys = owner->keys;
            seen.closes = owner->closes;

            XSetInputFocus(display, seen.box, RevertToParent, CurrentTime);
            Dismiss(p, seen.box, Dismissal::Return);
            seen.gone = WaitUntilGone(p, seen.box);
        });
        RunOverlayTestCommand(owner->Wnd(), header);
    }
    ASSERT_NE(seen.box, 0u) << "no box came";
    EXPECT_TRUE(seen.focusedOwner) << "the focus stayed on the disabled owner";
    EXPECT_TRUE(seen.coveredShowsProbeWindow);
    EXPECT_TRUE(seen.repainted) << "the owner did not repaint while the box was open";
    EXPECT_EQ(seen.clicks, clicksBefore) << "a click reached the owner";
    EXPECT_EQ(seen.keys, keysBefore) << "a key reached the owner";
    EXPECT_EQ(seen.closes, closesBefore) << "the close request reached the owner";
    EXPECT_TRUE(seen.gone);
    ASSERT_TRUE(IsWindow(owner->Handle()));

    // Afterwards the same input reaches it: what was dropped was dropped because of the box.
    EXPECT_TRUE(testing_x11::PumpUntil([&] { return probe.FocusWindow() == ownerWindow; }))
        << "the focus did not come back to the owner";
    probe.Click(spotX, spotY);
    EXPECT_TRUE(testing_x11::PumpUntil([&] { return owner->clicks == clicksBefore + 1; }));
    probe.Key(XK_a);
    EXPECT_TRUE(testing_x11::PumpUntil([&] { return owner->keys == keysBefore + 1; }));
    probe.SendDeleteWindow(ownerWindow);
    EXPECT_TRUE(testing_x11::PumpUntil([&] { return owner->closes == closesBefore + 1; }));
}

}  // namespace
}  // namespace command_test
