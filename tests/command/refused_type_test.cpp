// A picture of a type other than 2: one modal "Error" box per run, owned by the window the command
// was given, with the file already closed, dismissed by any of the user's ways; nothing is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "box_driver.h"
#include "box_fixture.h"
#include "open_files.h"
#include "overlay_test_command.h"
#include "tga_picture.h"

namespace command_test {
namespace {

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({640, 480, 24, false});

// What the driver saw of one run's box, read by the main thread once the driver has been joined.
struct BoxSeen {
    Window box = 0;
    std::vector<Window> newTopLevels;
    Window transientFor = 0;
    bool modal = false;
    bool fileOpen = true;
    bool gone = false;
};

class RefusedPicture : public BoxTest, public testing::WithParamInterface<Dismissal> {};

TEST_P(RefusedPicture, ShowsOneErrorBoxPerRunUntilTheUserDismissesIt)
{
    const Dismissal how = GetParam();
    ASSERT_TRUE(WriteTestTga(VariedPicture(8, 8), 10));  // 10: run-length encoded true-colour
    // The look at the open files would see the picture if anything held it open.
    {
        std::FILE* held = std::fopen("test.tga", "rb");
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(testing_support::HasOpenFileNamed("test.tga"));
        std::fclose(held);
    }
    ASSERT_FALSE(testing_support::HasOpenFileNamed("test.tga"));
    const Region region = AroundBlock(probe, 8, 8, 8);
    const testing_x11::Block screenBefore = Read(probe, region);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << ", dismissed by " << NameOf(how));
        const std::vector<Window> before = probe.RootChildren();
        BoxSeen seen;
        int closedByTheGuard = 0;
        {
            BoxDriver driver([&](testing_x11::Probe& p) {
                seen.box = WaitForNewTopLevel(p, before, kBoxCaption);
                if (seen.box == 0)
                    return;
                seen.newTopLevels = NewTopLevels(p, before);
                seen.transientFor = p.TransientFor(seen.box);
                const std::vector<Atom> states = p.Atoms(seen.box, "_NET_WM_STATE");
                seen.modal = std::count(states.begin(), states.end(), p.AtomOf("_NET_WM_STATE_MODAL")) == 1;
                seen.fileOpen = testing_support::HasOpenFileNamed("test.tga");
                Dismiss(p, seen.box, how);
                seen.gone = WaitUntilGone(p, seen.box);
            });
            RunOverlayTestCommand(owner->Wnd(), header);
            closedByTheGuard = driver.ClosedAfterScript();
        }
        ASSERT_NE(seen.box, 0u) << "no \"Error\" box came";
        EXPECT_EQ(seen.newTopLevels, std::vector<Window>{seen.box}) << "the box must be the only new window";
        EXPECT_EQ(seen.transientFor, owner->XWindow());
        EXPECT_TRUE(seen.modal);
        EXPECT_FALSE(seen.fileOpen) << "test.tga is still open while the box shows";
        EXPECT_TRUE(seen.gone) << "the box did not go";
        EXPECT_EQ(closedByTheGuard, 0);
        EXPECT_EQ(header.imageType, 10);
    }
    EXPECT_TRUE(SameBlock(screenBefore, Read(probe, region), region));
}

INSTANTIATE_TEST_SUITE_P(Dismissals, RefusedPicture,
                         testing::Values(Dismissal::ClickOk, Dismissal::Return, Dismissal::Space, Dismissal::Escape,
                                         Dismissal::CloseBox),
                         [](const testing::TestParamInfo<Dismissal>& p) { return std::string(NameOf(p.param)); });

}  // namespace
}  // namespace command_test
