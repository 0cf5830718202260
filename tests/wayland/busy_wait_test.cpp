// While the desktop's permission dialog waits for the user, the program keeps painting, and the
// desktop shows what it paints; input that comes meanwhile is kept and handled once the press is
// over. The answer, when it comes, is a press like any other.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "screen_expectations.h"
#include "screen_fixture.h"
#include "tga_picture.h"
#include "wayland_command_desktop.h"

namespace wayland_test {
namespace {

testing::Environment* const g_desktop = UseDesktop([] {
    testing_wayland::DesktopOptions options;
    options.portal = testing_wayland::Portal::StandIn;
    options.consent = testing_wayland::Consent::GrantSlowly;
    return options;
}());

constexpr int kWidth = 40, kHeight = 30;

bool Asked()
{
    const auto record = CommandDesktop::Desktop().StandInRecord();
    return !record.empty() && record.front().rfind("asked:", 0) == 0;
}

// The owner's mark as the desktop shows it: whether every pixel of it is the mark's.
bool ShowsMark(const testing_x11::Geometry& owner)
{
    const testing_x11::Geometry mark = OwnerMark(owner.width, owner.height);
    const testing_x11::Block shown = ShownAtXPixels(owner.x + mark.x, owner.y + mark.y, mark.width, mark.height);
    return !shown.pixels.empty() &&
           std::all_of(shown.pixels.begin(), shown.pixels.end(), [](std::uint32_t p) { return p == kOwnerMarkPixel; });
}

TEST(WaylandPermission, WhileTheUserIsAskedTheProgramPaintsVisiblyAndKeepsInputForAfter)
{
    ASSERT_TRUE(ShowPattern(0, 0, 300, 200));
    const command_test::TgaPicture picture = command_test::VariedPicture(kWidth, kHeight);
    ASSERT_TRUE(command_test::WriteTestTga(picture));
    const testing_x11::Block before = ShownAtXPixels(100, 100, kWidth, kHeight);

    std::atomic<bool> askedDuringPress{false};
    std::atomic<bool> markShownBefore{false};
    std::atomic<bool> clearedTheMark{false};
    std::atomic<bool> repaintedWhileAsked{false};
    std::atomic<bool> stillAskedAfterClick{false};
    const int boxes = Press([&](unsigned long owner) {
        testing_x11::Probe probe;
        if (!probe.WaitFor(Asked))
            return;
        askedDuringPress = true;
        const testing_x11::Geometry geometry = probe.GeometryOf(owner);
        markShownBefore = probe.WaitFor([&] { return ShowsMark(geometry); }, 1000);
        // The owner cleared to its background, as when a window that covered it goes (which here
        // would not: XWayland keeps each window's pixels of its own), and looked at while the
        // server takes requests from the probe alone, before the owner can paint in answer.
        XGrabServer(probe.Connection());
        XClearArea(probe.Connection(), owner, 0, 0, 0, 0, True);
        const testing_x11::Geometry mark = OwnerMark(geometry.width, geometry.height);
        const testing_x11::Block cleared = probe.ReadWindow(owner, mark.x, mark.y, mark.width, mark.height);
        XUngrabServer(probe.Connection());
        probe.Sync();
        clearedTheMark = !cleared.pixels.empty() && cleared.At(0, 0) != kOwnerMarkPixel;
        // The desktop shows the mark again: it was painted, and what was drawn reached the server.
        repaintedWhileAsked = probe.WaitFor([&] { return ShowsMark(geometry); }, 1500);
        probe.Click(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2);
        // The stand-in answers two seconds after it was asked: this is still before.
        stillAskedAfterClick = CommandDesktop::Desktop().StandInRecord().size() == 1;
    });
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(askedDuringPress) << "the permission dialog was not asked";
    EXPECT_TRUE(markShownBefore) << "the desktop does not show the owner's mark: the test proves nothing";
    EXPECT_TRUE(clearedTheMark) << "clearing the owner left its mark: the test proves nothing";
    EXPECT_TRUE(repaintedWhileAsked) << "the desktop did not show the owner painted again while the program waited";
    EXPECT_TRUE(stillAskedAfterClick) << "the answer came before the click: the test proves nothing";
    EXPECT_EQ(OwnerClicksDuringPress(), 0) << "a click made while the program waited was handled inside the press";
    EXPECT_EQ(OwnerClicksAfterPress(), 1) << "the click made while the program waited was not kept for after it";
    EXPECT_TRUE(ClickReachedOwnerAfterwards()) << "no click reaches the owner at all: the test proves nothing";

    // Granted: the press went on as any other.
    const testing_x11::Block expected = command_test::BlendedOver(picture, before, {100, 100, kWidth, kHeight});
    testing_x11::Block shown;
    EXPECT_TRUE(WaitUntilShown(expected, shown));
    // The stand-in made its picture for this press in a folder of the user's, as GNOME and KDE do:
    // the program read it and took it away.
    const auto record = CommandDesktop::Desktop().StandInRecord();
    ASSERT_GE(record.size(), 2u);
    ASSERT_EQ(record[1].rfind("picture: ", 0), 0u) << record[1];
    struct stat status {};
    EXPECT_NE(stat(record[1].substr(9).c_str(), &status), 0) << "the picture made for the press was left behind";
    EXPECT_EQ(errno, ENOENT);

    // The portal remembers the answer: the next press asks nobody, and blends over the first.
    EXPECT_EQ(Press(), 0);
    const testing_x11::Block twice = command_test::BlendedOver(picture, expected, {100, 100, kWidth, kHeight});
    EXPECT_TRUE(WaitUntilShown(twice, shown));
    const auto later = CommandDesktop::Desktop().StandInRecord();
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[2].rfind("picture: ", 0), 0u) << later[2];
    EXPECT_NE(stat(later[2].substr(9).c_str(), &status), 0) << "the second press left its picture behind";
}

}  // namespace
}  // namespace wayland_test
