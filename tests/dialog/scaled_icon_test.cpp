// The application icon on a desktop whose text scale is QUARRIN_DIALOG_TESTS_SCALE times 96 dpi:
// the system's icon sizes grow by that factor, DrawIcon draws the icon at the larger size, the
// window manager is offered that size too, and the minimised dialog paints the larger icon where
// the rounding says. The icon holds 32 x 32 and 16 x 16 images; a larger one is each pixel of the
// 32 x 32 image repeated as a square, worked out here from the icon file itself.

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

#ifndef QUARRIN_DIALOG_TESTS_SCALE
#error "QUARRIN_DIALOG_TESTS_SCALE must give the desktop's scale the test server's resources set"
#endif

namespace {

using ScaledIcon = DialogTest;

using Pixels = IconPixels;

constexpr int kScale = QUARRIN_DIALOG_TESTS_SCALE;
constexpr int kIconSize = 32 * kScale;
static_assert(kScale == 2, "the minimised cases below are worked out for a 64-pixel icon");

// The icon file's 32 x 32 image blown up by kScale, 0xAARRGGBB with alpha 0 where it is
// transparent; empty when the test cannot read the file.
Pixels ScaledFileIcon()
{
    const Pixels file = IconFileImages()[{32, 32}];
    if (file.size() != 32u * 32u)
        return {};
    Pixels scaled;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            scaled.push_back(file[static_cast<std::size_t>((y / kScale) * 32 + x / kScale)]);
    return scaled;
}

TEST_F(ScaledIcon, TheSystemsIconSizesGrowAndDrawIconDrawsTheIconThatLarge)
{
    const Pixels icon = ScaledFileIcon();
    ASSERT_FALSE(icon.empty()) << "the test cannot read the icon file";
    constexpr std::uint32_t kMarker = 0x00123456;
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        int cx = 0, cy = 0, smallCx = 0, smallCy = 0;
        Pixels drawn;
        ASSERT_TRUE(driver.OnDialogThread([&] {
            cx = GetSystemMetrics(SM_CXICON);
            cy = GetSystemMetrics(SM_CYICON);
            smallCx = GetSystemMetrics(SM_CXSMICON);
            smallCy = GetSystemMetrics(SM_CYSMICON);
            drawn =
                DrawnIntoBitmap(reinterpret_cast<HICON>(SendMessageA(driver.Windows().dialog, WM_GETICON, ICON_BIG, 0)),
                                kIconSize, kMarker);
        }));
        EXPECT_EQ(cx, kIconSize);
        EXPECT_EQ(cy, kIconSize);
        EXPECT_EQ(smallCx, 16 * kScale);
        EXPECT_EQ(smallCy, 16 * kScale);
        ASSERT_EQ(drawn.size(), icon.size()) << "the icon does not draw";
        for (std::size_t i = 0; i < icon.size(); ++i)
            ASSERT_EQ(drawn[i], Opaque(icon[i]) ? icon[i] & 0x00FFFFFFu : kMarker)
                << std::hex << "pixel " << std::dec << i % kIconSize << ", " << i / kIconSize;
        driver.Probe().SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST_F(ScaledIcon, TheWindowManagerIsOfferedTheLargerSizeBesideTheIconsOwn)
{
    const Pixels icon = ScaledFileIcon();
    ASSERT_FALSE(icon.empty()) << "the test cannot read the icon file";
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        const std::vector<unsigned long> data = driver.Probe().Cardinals(driver.DialogWindow(), "_NET_WM_ICON");
        std::map<IconSize, Pixels> published;
        ASSERT_NO_FATAL_FAILURE(ReadNetWmIcon(data, published));
        // The icon's own two sizes, and the system's icon size; the small icon size at this
        // scale, 32, is the icon's own.
        std::vector<std::pair<int, int>> sizes;
        for (const auto& entry : published)
            sizes.push_back(entry.first);
        EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {kIconSize, kIconSize}}));
        ASSERT_EQ(published.count({kIconSize, kIconSize}), 1u);
        const Pixels& got = published.at({kIconSize, kIconSize});
        for (std::size_t i = 0; i < icon.size(); ++i)
            ASSERT_EQ(got[i], icon[i]) << std::hex << "pixel " << std::dec << i % kIconSize << ", " << i / kIconSize;
        driver.Probe().SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

struct MinimisedCase {
    const char* name;
    int clientWidth, clientHeight;
    // Where the 64 x 64 icon's top-left corner goes: (client size - 64 + 1) / 2, truncated toward
    // zero.
    int iconX, iconY;
};

void PrintTo(const MinimisedCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScaledMinimisedDialog : public DialogTestWithParam<MinimisedCase> {};

// With no window manager minimising is the platform's own state: the window stays on the screen
// and shows the icon in the middle of its client area over the face colour.
TEST_P(ScaledMinimisedDialog, PaintsTheLargerIconWhereTheRoundingSays)
{
    const MinimisedCase& c = GetParam();
    const Pixels icon = ScaledFileIcon();
    ASSERT_FALSE(icon.empty()) << "the test cannot read the icon file";
    const ModalRun run = RunDialog([&](DialogDriver& driver) {
        testing_x11::Probe& p = driver.Probe();
        ASSERT_TRUE(driver.Settle());
        const testing_x11::Block facePixel = p.ReadWindow(driver.DialogWindow(), 280, 200, 1, 1);
        ASSERT_EQ(facePixel.pixels.size(), 1u) << "the dialog cannot be read";
        const std::uint32_t face = facePixel.At(0, 0);
        ASSERT_TRUE(driver.OnDialogThread([&] {
            HWND h = driver.Windows().dialog;
            MoveWindow(h, 0, 0, c.clientWidth, c.clientHeight, TRUE);
            ShowWindow(h, SW_MINIMIZE);
        }));

        const testing_x11::Block expected =
            MinimisedPicture(icon, kIconSize, c.clientWidth, c.clientHeight, c.iconX, c.iconY, face);
        testing_x11::Block shown;
        const bool matched = p.WaitFor([&] {
            shown = p.ReadWindow(driver.DialogWindow(), 0, 0, c.clientWidth, c.clientHeight);
            return shown.pixels == expected.pixels;
        });
        if (!matched)
            ReportShownPicture(shown, expected,
                               std::string(QUARRIN_DIALOG_SCREENSHOT_DIR) + "/scaled_minimised_" + c.name);
        p.SendDeleteWindow(driver.DialogWindow());
    });
    EXPECT_FALSE(run.rescued);
    EXPECT_EQ(run.result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(ScaledIcon, ScaledMinimisedDialog,
                         testing::Values(
                             // (80 - 63) / 2 = 8 and (70 - 63) / 2 = 3.
                             MinimisedCase{"ClientWidth80", 80, 70, 8, 3},
                             // (50 - 63) / 2 = -6 and (40 - 63) / 2 = -11, toward zero.
                             MinimisedCase{"ClientWidth50", 50, 40, -6, -11}),
                         [](const testing::TestParamInfo<MinimisedCase>& p) { return std::string(p.param.name); });

}  // namespace
