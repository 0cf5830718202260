// What the portal client makes of each way a portal can answer, well or badly: a table of
// stand-in portals on a private bus, each read as a press reads the screen. Every answer ends the
// read at once (the bound is far away), with the picture or with the failure that says what
// happened.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "portal/portal_screenshot.h"
#include "portal_picture_pattern.h"
#include "portal_read.h"
#include "stand_in_portal.h"

namespace portal_test {
namespace {

using portal::Failure;

testing::Environment* const g_environment = UseServerAndBus();

struct AnswerCase {
    const char* name;
    const char* answer;   // the stand-in's way of answering; null: no portal on the bus
    const char* picture;  // where it puts its picture
    Failure failure;
    int presses;
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

// A block in the middle of the screen, as large as a test.tga can sensibly be.
constexpr int kX = 100, kY = 100, kWidth = 600, kHeight = 300;
// Far beyond what any of these answers takes, even on a loaded machine.
constexpr std::chrono::seconds kBound{30};
constexpr std::chrono::seconds kAtOnce{8};

class PortalAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(PortalAnswer, EndsTheReadAtOnceWithThePictureOrWhatHappened)
{
    const AnswerCase c = GetParam();
    portal::SetAnswerBound(kBound);
    std::unique_ptr<testing_portal::StandInPortal> portal;
    if (c.answer != nullptr) {
        testing_portal::StandInOptions options;
        options.answer = c.answer;
        options.picture = c.picture;
        std::string why;
        portal = testing_portal::StandInPortal::Start(Bus(), options, why);
        ASSERT_NE(portal, nullptr) << why;
    }
    const int descriptors = OpenDescriptors();
    for (int press = 0; press < c.presses; ++press) {
        const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight);
        EXPECT_LT(read.took, kAtOnce) << "press " << press + 1;
        // One wrong end is enough: the presses after it would each wait for the bound.
        ASSERT_STREQ(FailureName(read.failure), FailureName(c.failure)) << "press " << press + 1;
        if (c.failure == Failure::NoFailure)
            EXPECT_TRUE(ShowsPattern(read, kX, kY, kWidth, kHeight, testing_portal::PortalPattern))
                << "press " << press + 1;
        else
            EXPECT_FALSE(ShowsPattern(read, kX, kY, kWidth, kHeight, testing_portal::PortalPattern))
                << "press " << press + 1 << ": something was written to the block";
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the reads left descriptors open";
    if (portal != nullptr) {
        // The stand-in was asked each time: what was tested is its answer.
        int asked = 0;
        for (const std::string& line : portal->Record())
            asked += line.rfind("asked: ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(asked, c.presses);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PortalAnswer,
    testing::Values(AnswerCase{"AtOnce", "at-once", "gnome", Failure::NoFailure, 3},
                    // As a portal older than handle_token may: the answer comes before the reply says where.
                    AnswerCase{"OnAPathOfItsOwnBeforeItsReply", "own-path", "gnome", Failure::NoFailure, 6},
                    // Another program answers first on the request's path, with no picture, and says the
                    // portal left: neither counts.
                    AnswerCase{"AfterAForgedAnswerAndAForgedDeparture", "forged-first", "gnome", Failure::NoFailure, 2},
                    // KDE's portal with no Pictures folder.
                    AnswerCase{"Cancelled", "cancelled", "gnome", Failure::Cancelled, 1},
                    AnswerCase{"Refused", "refused", "gnome", Failure::Refused, 1},
                    AnswerCase{"WithoutAPicture", "no-uri", "gnome", Failure::UnreadablePicture, 1},
                    AnswerCase{"WithSomethingElse", "malformed", "gnome", Failure::PortalFailed, 1},
                    AnswerCase{"LeavingBeforeItsReply", "leave-before-reply", "gnome", Failure::PortalLeft, 1},
                    AnswerCase{"LeavingAfterItsReply", "leave-after-reply", "gnome", Failure::PortalLeft, 1},
                    AnswerCase{"WithANoReplyError", "no-reply-error", "gnome", Failure::PortalFailed, 1},
                    AnswerCase{"WithAnError", "failed-error", "gnome", Failure::PortalFailed, 1},
                    // 79 million pixels in a few kilobytes, for a 1024 x 768 screen.
                    AnswerCase{"WithAPngBomb", "at-once", "bomb", Failure::PictureTooLarge, 1},
                    AnswerCase{"WithAPictureTooSmall", "at-once", "small", Failure::PictureTooSmall, 1},
                    AnswerCase{"FromNobody", nullptr, nullptr, Failure::NoPortal, 1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace portal_test
