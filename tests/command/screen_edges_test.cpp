// A block that runs past the screen's edge: only the part on the screen can be read and drawn.
// The server refuses a read past an edge, so the command must clip rather than fail, and the
// visible part must still get the picture's rows meant for it (the first file rows are the ones
// below the screen).

#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "tga_picture.h"
#include "x11/connection/x11_error_trap.h"

namespace command_test {
namespace {

struct EdgeCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const EdgeCase& edge, std::ostream* out)
{
    *out << edge.name << " (" << edge.width << " x " << edge.height << ")";
}

// The screen is 640 x 480 and the block starts at (100, 100).
constexpr EdgeCase kEdgeCases[] = {
    {"LargerThanTheScreen", 700, 520},
    {"PastTheRightEdge", 600, 30},
    {"PastTheBottomEdge", 30, 430},
    {"PastBothEdges", 560, 400},
};

class CommandAtTheScreenEdge : public ScreenTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(CommandAtTheScreenEdge, BlendsTheVisiblePartWithoutAnXError)
{
    const EdgeCase& edge = GetParam();
    const TgaPicture picture = VariedPicture(edge.width, edge.height);
    ASSERT_TRUE(WriteTestTga(picture));
    const Region region = AroundBlock(probe, picture.width, picture.height, 8);
    ASSERT_TRUE(kBlockX + edge.width > probe.ScreenWidth() || kBlockY + edge.height > probe.ScreenHeight())
        << "the block must reach past an edge";
    const testing_x11::Block before = Read(probe, region);
    const unsigned long strayErrors = x11::StrayErrorCount();

    RunCommand();  // a failed read or draw would show a message box, and fail here

    EXPECT_EQ(x11::StrayErrorCount(), strayErrors) << "the server refused a request";
    EXPECT_TRUE(SameBlock(BlendedOver(picture, before, region), Read(probe, region), region));
}

INSTANTIATE_TEST_SUITE_P(Edges, CommandAtTheScreenEdge, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace command_test
