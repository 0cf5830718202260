// While the desktop's permission dialog waits for the user, the program keeps painting and takes
// no input; the answer, when it comes, is a press like any other.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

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

TEST(WaylandPermission, WhileTheUserIsAskedTheProgramPaintsAndTakesNoInput)
{
    ASSERT_TRUE(ShowPattern(0, 0, 300, 200));
    const command_test::TgaPicture picture = command_test::VariedPicture(kWidth, kHeight);
    ASSERT_TRUE(command_test::WriteTestTga(picture));
    const testing_x11::Block before = ShownAtXPixels(100, 100, kWidth, kHeight);

    std::atomic<bool> askedDuringPress{false};
    std::atomic<bool> repaintedWhileAsked{false};
    std::atomic<bool> stillAskedAfterClick{false};
    const int boxes = Press([&](unsigned long owner) {
        testing_x11::Probe probe;
        if (!probe.WaitFor(Asked))
            return;
        askedDuringPress = true;
        // The server asks the owner to paint all of itself again, as it does when a window that
        // covered it goes (which here would not: XWayland keeps each window's pixels of its own).
        const testing_x11::Geometry geometry = probe.GeometryOf(owner);
        const int paints = OwnerPaints();
        XClearArea(probe.Connection(), owner, 0, 0, 0, 0, True);
        probe.Sync();
        repaintedWhileAsked = probe.WaitFor([&] { return OwnerPaints() > paints; }, 1500);
        probe.Click(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2);
        // The stand-in answers two seconds after it was asked: this is still before.
        stillAskedAfterClick = CommandDesktop::Desktop().StandInRecord().size() == 1;
    });
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(askedDuringPress) << "the permission dialog was not asked";
    EXPECT_TRUE(repaintedWhileAsked) << "the owner did not repaint while the program waited";
    EXPECT_TRUE(stillAskedAfterClick) << "the answer came before the click: the test proves nothing";
    EXPECT_EQ(OwnerClicks(), 0) << "a click made while the program waited reached the owner";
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
