// The application icon on the dialog: the images a window manager is given, the drag icon, and
// the icon the dialog paints itself when it is minimised. The icon file is read here by the test's
// own reader, so every expected pixel comes from the file, not from the platform's decoding.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "icon_pictures.h"
#include "resource.h"
#include "win/gdi.h"

namespace {

using DialogIcon = DialogTest;

using Pixels = IconPixels;

TEST_F(DialogIcon, NetWmIconCarriesTheIconFilesTwoImagesPixelForPixel)
{
    const auto expected = IconFileImages();
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(expected.count({32, 32}), 1u);
    ASSERT_EQ(expected.count({16, 16}), 1u);
    for (const auto& [size, pixels] : expected)
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.first * size.second)) << "the test cannot read the file";
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        const std::vector<unsigned long> data = driver.Probe().Cardinals(driver.DialogWindow(), "_NET_WM_ICON");
        std::map<IconSize, Pixels> published;
        ASSERT_NO_FATAL_FAILURE(ReadNetWmIcon(data, published));
        ASSERT_EQ(published.size(), expected.size());
        for (const auto& [size, pixels] : expected) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
            ASSERT_EQ(published.count(size), 1u);
            const Pixels& got = published.at(size);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(got[i], pixels[i])
                    << std::hex << "pixel " << std::dec << i % size.first << ", " << i / size.first;
        }
        driver.Probe().SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST_F(DialogIcon, QueryDragIconGivesTheApplicationIcon)
{
    const Pixels file = IconFileImages()[{32, 32}];
    ASSERT_EQ(file.size(), 32u * 32u);
    constexpr std::uint32_t kMarker = 0x00123456;
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        HICON dragged = nullptr, big = nullptr, small = nullptr;
        Pixels drawn;
        ASSERT_TRUE(driver.OnDialogThread([&] {
            HWND h = driver.Windows().dialog;
            dragged = reinterpret_cast<HICON>(SendMessageA(h, WM_QUERYDRAGICON, 0, 0));
            big = reinterpret_cast<HICON>(SendMessageA(h, WM_GETICON, ICON_BIG, 0));
            small = reinterpret_cast<HICON>(SendMessageA(h, WM_GETICON, ICON_SMALL, 0));
            drawn = DrawnIntoBitmap(dragged, 32, kMarker);
        }));
        ASSERT_NE(dragged, nullptr);
        EXPECT_EQ(dragged, big) << "the drag icon is the one the dialog set as its icon";
        EXPECT_EQ(dragged, small);
        ASSERT_EQ(drawn.size(), file.size()) << "the drag icon does not draw";
        for (std::size_t i = 0; i < file.size(); ++i)
            ASSERT_EQ(drawn[i], Opaque(file[i]) ? file[i] & 0x00FFFFFFu : kMarker)
                << std::hex << "pixel " << std::dec << i % 32 << ", " << i / 32;
        driver.Probe().SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

struct MinimisedCase {
    const char* name;
    int clientWidth, clientHeight;
    bool bySystemCommand;  // WM_SYSCOMMAND SC_MINIMIZE rather than ShowWindow(SW_MINIMIZE)
    // Where the 32 x 32 icon's top-left corner goes: (client size - 32 + 1) / 2, truncated
    // toward zero.
    int iconX, iconY;
};

// Names the case in test output.
void PrintTo(const MinimisedCase& c, std::ostream* out)
{
    *out << c.name;
}

class MinimisedDialog : public DialogTestWithParam<MinimisedCase> {};

// With no window manager minimising is the platform's own state: the window stays on the screen
// and shows what the dialog paints when minimised, its icon in the middle of the client area over
// the face colour, and nothing of its controls.
TEST_P(MinimisedDialog, PaintsTheIconWhereTheRoundingSays)
{
    const MinimisedCase& c = GetParam();
    const Pixels icon = IconFileImages()[{32, 32}];
    ASSERT_EQ(icon.size(), 32u * 32u);
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        ASSERT_TRUE(driver.Settle());
        const std::uint32_t face = p.ReadWindow(driver.DialogWindow(), 280, 200, 1, 1).At(0, 0);

        bool iconic = false;
        RECT normal{};
        ASSERT_TRUE(driver.OnDialogThread([&] {
            HWND h = driver.Windows().dialog;
            GetClientRect(h, &normal);
            MoveWindow(h, 0, 0, c.clientWidth, c.clientHeight, TRUE);
            if (c.bySystemCommand)
                SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            else
                ShowWindow(h, SW_MINIMIZE);
            iconic = IsIconic(h) != FALSE;
        }));
        EXPECT_TRUE(iconic);

        const testing_x11::Block expected =
            MinimisedPicture(icon, 32, c.clientWidth, c.clientHeight, c.iconX, c.iconY, face);
        testing_x11::Block shown;
        const bool matched = p.WaitFor([&] {
            shown = p.ReadWindow(driver.DialogWindow(), 0, 0, c.clientWidth, c.clientHeight);
            return shown.pixels == expected.pixels;
        });
        if (!matched)
            ReportShownPicture(shown, expected, std::string(QUARRIN_DIALOG_SCREENSHOT_DIR) + "/minimised_" + c.name);

        // Restored, the dialog is itself again: its size, its controls.
        ASSERT_TRUE(driver.OnDialogThread([&] {
            HWND h = driver.Windows().dialog;
            ShowWindow(h, SW_RESTORE);
            MoveWindow(h, 0, 0, normal.right, normal.bottom, TRUE);
            iconic = IsIconic(h) != FALSE;
        }));
        EXPECT_FALSE(iconic);
        for (int id : {IDOK, IDCANCEL, IDC_TEST})
            EXPECT_TRUE(p.WaitFor([&] { return p.IsShown(driver.ControlWindow(id)); })) << "control " << id;
        p.SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(DialogIcon, MinimisedDialog,
                         testing::Values(
                             // (37 - 31) / 2 = 3 and (41 - 31) / 2 = 5.
                             MinimisedCase{"ClientWidth37", 37, 41, false, 3, 5},
                             // (20 - 31) / 2 = -5 and (18 - 31) / 2 = -6: toward zero, where
                             // rounding down would give -6 and -7. The icon's columns 5 on and
                             // rows 6 on show at the client area's left and top.
                             MinimisedCase{"ClientWidth20", 20, 18, true, -5, -6}),
                         [](const testing::TestParamInfo<MinimisedCase>& p) { return std::string(p.param.name); });

}  // namespace
