// The dialog as DoModal creates it from template 102: its size and controls in pixels, their
// texts, where the focus starts, what the window tells a window manager, and how it looks.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "dialog_units.h"
#include "resource.h"
#include "steady_input.h"

namespace {

using CreatedDialog = DialogTest;

using testing_x11::Geometry;

struct ExpectedControl {
    int id;
    const char* text;
    int x, y, cx, cy;  // dialog units, as the template gives them
};

// The template's controls, in its order.
constexpr ExpectedControl kControls[] = {
    {IDOK, "OK", 260, 7, 50, 14},
    {IDCANCEL, "Cancel", 260, 23, 50, 14},
    {IDC_TEST, "Test", 7, 7, 50, 14},
};
constexpr int kDialogWidthUnits = 320;
constexpr int kDialogHeightUnits = 200;

using testing_x11::Contains;

TEST_F(CreatedDialog, HasTheTemplatesSizeAndItsThreeButtonsWithTheirTexts)
{
    testing_x11::Probe probe;
    const BaseUnits base = MeasureDialogBaseUnits(probe.Connection());
    ASSERT_GT(base.x, 0) << "the dialog font does not open";
    // What DejaVu Sans 8 pt at 96 dpi measures: the sizes every screenshot of the dialog has.
    EXPECT_EQ(base.x, 7);
    EXPECT_EQ(base.y, 13);
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Geometry window = p.GeometryOf(driver.DialogWindow());
        // No window manager: the template's position (0, 0) is where the client area is.
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.y, 0);
        EXPECT_EQ(window.width, HorizontalUnitsToPixels(kDialogWidthUnits, base));
        EXPECT_EQ(window.height, VerticalUnitsToPixels(kDialogHeightUnits, base));

        const std::vector<Window> children = p.Children(driver.DialogWindow());
        EXPECT_EQ(children.size(), std::size(kControls));
        for (const ExpectedControl& expected : kControls) {
            SCOPED_TRACE(expected.text);
            const int x = HorizontalUnitsToPixels(expected.x, base), y = VerticalUnitsToPixels(expected.y, base);
            const int cx = HorizontalUnitsToPixels(expected.cx, base), cy = VerticalUnitsToPixels(expected.cy, base);
            const auto found = std::find_if(children.begin(), children.end(), [&](Window child) {
                const Geometry g = p.GeometryOf(child);
                return g.x - window.x == x && g.y - window.y == y && g.width == cx && g.height == cy;
            });
            ASSERT_NE(found, children.end()) << "no child window at " << x << ", " << y << " of " << cx << " x " << cy;
            EXPECT_TRUE(p.IsShown(*found));
            const auto& controls = driver.Windows().controls;
            const auto control = std::find_if(controls.begin(), controls.end(),
                                              [&](const DialogWindows::Control& c) { return c.xwindow == *found; });
            ASSERT_NE(control, controls.end()) << "the window there is none of the dialog's controls";
            EXPECT_EQ(control->id, expected.id);
            EXPECT_EQ(control->text, expected.text);
        }

        HWND focus = nullptr;
        EXPECT_TRUE(driver.OnDialogThread([&] { focus = GetFocus(); }));
        EXPECT_EQ(focus, driver.ControlHandle(IDOK)) << "the focus starts on the first tab stop, OK";

        p.SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

// The style's meaning on X: a fixed size for the modal frame, a close box for the system menu, a
// dialog that is still a window of its own in the task list.
TEST_F(CreatedDialog, TellsAWindowManagerItIsAFixedSizeDialogWithACloseBox)
{
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        const Window w = driver.DialogWindow();
        EXPECT_EQ(p.NameOf(w), "Quarrin");
        EXPECT_EQ(p.Atoms(w, "_NET_WM_WINDOW_TYPE"), std::vector<Atom>{p.AtomOf("_NET_WM_WINDOW_TYPE_DIALOG")});
        EXPECT_TRUE(Contains(p.Atoms(w, "WM_PROTOCOLS"), p.AtomOf("WM_DELETE_WINDOW")));
        EXPECT_FALSE(Contains(p.Atoms(w, "_NET_WM_STATE"), p.AtomOf("_NET_WM_STATE_SKIP_TASKBAR")));
        EXPECT_FALSE(Contains(p.Atoms(w, "_NET_WM_STATE"), p.AtomOf("_NET_WM_STATE_MODAL")));
        EXPECT_EQ(p.TransientFor(w), 0u) << "the main dialog has no owner";

        XSizeHints hints{};
        long supplied = 0;
        ASSERT_NE(XGetWMNormalHints(p.Connection(), w, &hints, &supplied), 0);
        const Geometry g = p.GeometryOf(w);
        ASSERT_TRUE((hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0);
        EXPECT_EQ(hints.min_width, g.width);
        EXPECT_EQ(hints.max_width, g.width);
        EXPECT_EQ(hints.min_height, g.height);
        EXPECT_EQ(hints.max_height, g.height);

        SteadyKey(driver.Probe(), XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

// A picture of the dialog for a person to look at, with the two things a glance should find
// there: each button's text, and the default button's heavier frame.
TEST_F(CreatedDialog, SavesAScreenshotWithTextOnEachButtonAndAClearDefaultButton)
{
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        ASSERT_TRUE(driver.Settle());
        const Geometry g = p.GeometryOf(driver.DialogWindow());
        const std::string path = std::string(QUARRIN_DIALOG_SCREENSHOT_DIR) + "/quarrin_dialog.png";
        EXPECT_TRUE(testing_x11::SavePng(path, p.ReadScreen(g.x, g.y, g.width, g.height)));
        std::printf("screenshot of the dialog: %s\n", path.c_str());

        const auto dark = [](std::uint32_t pixel) {
            return testing_x11::Channel(pixel, 0) < 0x60 && testing_x11::Channel(pixel, 1) < 0x60 &&
                   testing_x11::Channel(pixel, 2) < 0x60;
        };
        for (int id : {IDOK, IDCANCEL, IDC_TEST}) {
            SCOPED_TRACE(id);
            const testing_x11::Block button = driver.ReadControl(id);
            // Text: dark pixels in the middle part of the face, away from the frame and the
            // focus rectangle.
            int textPixels = 0;
            for (int y = 6; y < button.height - 6; ++y)
                for (int x = 6; x < button.width - 6; ++x)
                    textPixels += dark(button.At(x, y)) ? 1 : 0;
            EXPECT_GT(textPixels, 10);
            // The frame: dark all round on the default button, only below and to the right on
            // the others, whose top-left edge is lit.
            const bool darkTop = dark(button.At(button.width / 2, 0));
            const bool darkLeft = dark(button.At(0, button.height / 2));
            const bool darkBottom = dark(button.At(button.width / 2, button.height - 1));
            EXPECT_TRUE(darkBottom);
            EXPECT_EQ(darkTop, id == IDOK);
            EXPECT_EQ(darkLeft, id == IDOK);
        }
        SteadyKey(p, XK_Escape);
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

}  // namespace
