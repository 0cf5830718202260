// The command linked with a processor that says it has no MMX: the kernel leaves the copy as it
// is, so the block is drawn back as the screen showed it.

#include <gtest/gtest.h>

#include "fake_processor_has_mmx.h"
#include "screen_fixture.h"
#include "tga_picture.h"

namespace command_test {
namespace {

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({640, 480, 24, false});

class CommandOnAnotherProcessor : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        g_fakeProcessor = FakeProcessor{};
    }
};

TEST_F(CommandOnAnotherProcessor, WithoutMmxTheCopyIsDrawnBackUnchanged)
{
    g_fakeProcessor.reportsMmx = false;
    const TgaPicture picture = VariedPicture(64, 48);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, 8);
    const testing_x11::Block before = Read(probe, region);

    RunCommand();

    EXPECT_TRUE(SameBlock(before, Read(probe, region), region));
    EXPECT_EQ(g_fakeProcessor.queries, 1) << "the kernel was not run";
}

// The same binary blends once the processor says yes: the block above was unchanged because of
// the answer, not because the command did not draw.
TEST_F(CommandOnAnotherProcessor, WithMmxTheSameCommandBlends)
{
    g_fakeProcessor.reportsMmx = true;
    const TgaPicture picture = VariedPicture(64, 48);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, 8);
    const testing_x11::Block before = Read(probe, region);

    RunCommand();

    EXPECT_TRUE(SameBlock(BlendedOver(picture, before, region), Read(probe, region), region));
    EXPECT_EQ(g_fakeProcessor.queries, 1);
}

}  // namespace
}  // namespace command_test
