// What a read leaves behind: the picture each desktop's portal makes for a press goes once read,
// wherever the desktop put it, and a file that the portal did not make for the press stays,
// whatever an answer says.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "portal/portal_screenshot.h"
#include "portal_picture_pattern.h"
#include "portal_read.h"
#include "stand_in_portal.h"
#include "x11_probe.h"

namespace portal_test {
namespace {

using portal::Failure;

testing::Environment* const g_environment = UseServerAndBus();

constexpr int kX = 100, kY = 100, kWidth = 64, kHeight = 48;

std::unique_ptr<testing_portal::StandInPortal> StartPortal(const testing_portal::StandInOptions& options)
{
    std::string why;
    auto portal = testing_portal::StandInPortal::Start(Bus(), options, why);
    EXPECT_NE(portal, nullptr) << why;
    return portal;
}

std::vector<std::string> Lines(const std::vector<std::string>& record, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : record)
        if (line.rfind(start, 0) == 0)
            found.push_back(line.substr(start.size()));
    return found;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().filename());
    return files;
}

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DesktopPortal : public testing::TestWithParam<const char*> {};

// GNOME's portal leaves ~/Pictures/Screenshot.png (then -1, -2...), KDE's
// ~/Pictures/Screenshot_<date>_<time>.png, the wlroots back end out.png in the temporary folder
// (the stand-in's own), one per press.
TEST_P(DesktopPortal, TenPressesLeaveNoPictureBehind)
{
    const std::string style = GetParam();
    portal::SetAnswerBound(std::chrono::seconds(30));
    testing_portal::StandInOptions options;
    options.picture = style;
    const auto portal = StartPortal(options);
    ASSERT_NE(portal, nullptr);
    const int descriptors = OpenDescriptors();
    for (int press = 1; press <= 10; ++press) {
        const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight);
        ASSERT_STREQ(FailureName(read.failure), "NoFailure") << "press " << press;
        EXPECT_TRUE(ShowsPattern(read, kX, kY, kWidth, kHeight, testing_portal::PortalPattern)) << "press " << press;
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the presses left descriptors open";
    const std::vector<std::string> pictures = Lines(portal->Record(), "picture: ");
    ASSERT_EQ(pictures.size(), 10u) << "the stand-in did not make a picture for each press";
    for (const std::string& picture : pictures) {
        struct stat status {};
        EXPECT_NE(lstat(picture.c_str(), &status), 0) << picture << " was left behind";
    }
    EXPECT_TRUE(FilesIn(portal->Pictures()).empty());
    EXPECT_TRUE(FilesIn(portal->TemporaryFolder()).empty());
}

INSTANTIATE_TEST_SUITE_P(Styles, DesktopPortal, testing::Values("gnome", "kde", "wlr"),
                         [](const auto& param) { return std::string(param.param); });

struct UsersFile {
    const char* test;
    const char* name;
    bool picture;  // a picture of the whole screen, or a text
};

void PrintTo(const UsersFile& file, std::ostream* out)
{
    *out << file.test;
}

class ForgedAnswer : public testing::TestWithParam<UsersFile> {};

// Another program on the bus answers first, naming a file the user has just made: the file is
// neither taken for the picture nor removed; the portal's own answer is read, and its file goes.
TEST_P(ForgedAnswer, NamingAFreshFileOfTheUsersLeavesItInPlace)
{
    const UsersFile c = GetParam();
    portal::SetAnswerBound(std::chrono::seconds(30));
    const std::string folder = Bus().Folder() + "/user";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + c.name;
    if (c.picture) {
        testing_x11::Block holiday;
        holiday.width = kScreenWidth;
        holiday.height = kScreenHeight;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                holiday.pixels.push_back(testing_portal::ForgedPattern(x, y));
        ASSERT_TRUE(testing_x11::SavePng(path, holiday));
    } else {
        std::ofstream(path) << "Things to do before the holiday.\n";
    }
    const std::vector<char> before = Bytes(path);
    ASSERT_FALSE(before.empty());

    testing_portal::StandInOptions options;
    options.answer = "forged-first";
    options.forge = path;
    const auto portal = StartPortal(options);
    ASSERT_NE(portal, nullptr);
    const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight);
    EXPECT_STREQ(FailureName(read.failure), "NoFailure");
    EXPECT_TRUE(ShowsPattern(read, kX, kY, kWidth, kHeight, testing_portal::PortalPattern));

    const auto record = portal->Record();
    EXPECT_EQ(Lines(record, "forged: ").size(), 1u) << "no forged answer was sent: the test proves nothing";
    EXPECT_EQ(Bytes(path), before) << path << " was removed or changed";
    EXPECT_TRUE(FilesIn(portal->Pictures()).empty()) << "the portal's own picture was left behind";
}

INSTANTIATE_TEST_SUITE_P(Files, ForgedAnswer,
                         testing::Values(UsersFile{"APicture", "holiday.png", true},
                                         UsersFile{"AText", "notes.txt", false}),
                         [](const auto& param) { return std::string(param.param.test); });

struct KeptCase {
    const char* name;
    const char* picture;  // the stand-in's; given: a picture of the user's made before the press
    Failure failure;
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeptFile : public testing::TestWithParam<KeptCase> {};

// Only a file that served as the press's picture, and was made for it, goes.
TEST_P(KeptFile, WhatThePortalNamesStaysUnlessItIsThePictureMadeForThePress)
{
    const KeptCase c = GetParam();
    portal::SetAnswerBound(std::chrono::seconds(30));
    testing_portal::StandInOptions options;
    options.picture = c.picture;
    if (options.picture == "given") {
        const std::string folder = Bus().Folder() + "/user";
        std::filesystem::create_directories(folder);
        options.given = folder + "/earlier-screenshot.png";
        testing_x11::Block earlier;
        earlier.width = kScreenWidth;
        earlier.height = kScreenHeight;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                earlier.pixels.push_back(testing_portal::PortalPattern(x, y));
        ASSERT_TRUE(testing_x11::SavePng(options.given, earlier));
    }
    const auto portal = StartPortal(options);
    ASSERT_NE(portal, nullptr);
    const BlockRead read = ReadBlock(kX, kY, kWidth, kHeight);
    EXPECT_STREQ(FailureName(read.failure), FailureName(c.failure));
    std::vector<std::string> named = Lines(portal->Record(), "picture: ");
    if (!options.given.empty())
        named.push_back(options.given);
    ASSERT_EQ(named.size(), 1u);
    struct stat status {};
    EXPECT_EQ(lstat(named[0].c_str(), &status), 0) << named[0] << " was removed";
}

INSTANTIATE_TEST_SUITE_P(Answers, KeptFile,
                         testing::Values(
                             // The portal names a picture the user had before the press: it is read, and stays.
                             KeptCase{"AnEarlierPictureOfTheUsers", "given", Failure::NoFailure},
                             KeptCase{"AFileThatIsNoPicture", "garbage", Failure::UnreadablePicture},
                             KeptCase{"APngBomb", "bomb", Failure::PictureTooLarge},
                             KeptCase{"APictureTooSmall", "small", Failure::PictureTooSmall}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace portal_test
