/*
 * Prepares the root pattern and the owner window for each test, runs the command under a guard
 * that closes and counts message boxes, and clears the test picture before and after.
 */
#include "screen_fixture.h"

#include "box_driver.h"
#include "overlay_test_command.h"
#include "platform_pump.h"
#include "tga_picture.h"

namespace command_test {

// Each channel wraps at 256: at (100, 100) blue is 800 & 0xFF = 0x20, green 0x48 and red 0x94,
// giving 0x944820.
std::uint32_t DesktopPattern(int x, int y)
{
    const auto blue = static_cast<std::uint32_t>(x * 7 + y) & 0xFF;
    const auto green = static_cast<std::uint32_t>((y * 3) ^ x) & 0xFF;
    const auto red = static_cast<std::uint32_t>(x + y * 5 + 60) & 0xFF;
    return blue | (green << 8) | (red << 16);
}

void ScreenTest::SetUp()
{
    RemoveTestTga();
    probe.FillRoot(DesktopPattern);
    owner = std::make_unique<OwnerWindow>("Quarrin command test owner", kOwnerX, kOwnerY, kOwnerWidth, kOwnerHeight,
                                          RGB(255, 255, 0));
    ASSERT_TRUE(owner->Shown());
}

void ScreenTest::TearDown()
{
    owner.reset();
    RemoveTestTga();
}

void ScreenTest::RunCommand()
{
    const int boxes = BoxesClosedDuring([this] { RunOverlayTestCommand(owner->Wnd(), header); });
    EXPECT_EQ(boxes, 0) << "the command showed a message box";
    testing_x11::PumpPending();
}

}  // namespace command_test
