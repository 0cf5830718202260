// The desktop portal's picture: which of its pixels shows a pixel of the X screen, which files are
// removed after reading, and a reader that refuses what is not a plain, readable, bounded PNG.
// No server needed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "portal/portal_block_mapping.h"
#include "portal/portal_picture.h"
#include "x11_probe.h"

namespace {

using portal::BlockMapping;
using x11::ScreenArea;

struct MappingCase {
    const char* name;
    ScreenArea layout;  // the outputs' bounds in X pixels
    int pictureWidth, pictureHeight;
    int x, y;                // an X pixel
    int pictureX, pictureY;  // the picture pixel that shows it
    bool coversBlockAt100;   // whether a 64 x 48 block at (100, 100) is in the picture
};

void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class Mapping : public testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, FindsThePicturePixelThatShowsAnXPixel)
{
    const MappingCase c = GetParam();
    const BlockMapping mapping(c.layout, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(mapping.PictureX(c.x), c.pictureX);
    EXPECT_EQ(mapping.PictureY(c.y), c.pictureY);
    EXPECT_EQ(mapping.Covers(100, 100, 64, 48), c.coversBlockAt100);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Mapping,
    testing::Values(MappingCase{"OneOutputAtScale1", {0, 0, 1024, 768}, 1024, 768, 100, 100, 100, 100, true},
                    MappingCase{"TheLastPixelAtScale1", {0, 0, 1024, 768}, 1024, 768, 1023, 767, 1023, 767, true},
                    // Measured: a 1280 x 1024 output at scale 2 gives XWayland a 640 x 512 screen, and what an X
                    // window shows at (100, 100) is at (200, 200) in the picture.
                    MappingCase{"OneOutputAtScale2", {0, 0, 640, 512}, 1280, 1024, 100, 100, 200, 200, true},
                    MappingCase{"TheLastPixelAtScale2", {0, 0, 640, 512}, 1280, 1024, 639, 511, 1278, 1022, true},
                    MappingCase{"OneOutputAtScale3", {0, 0, 640, 480}, 1920, 1440, 101, 7, 303, 21, true},
                    // Two outputs side by side: the picture shows both, as the X screen does.
                    MappingCase{"TheSecondOfTwoOutputs", {0, 0, 2048, 768}, 2048, 768, 1100, 700, 1100, 700, true},
                    // At 1.5 an X pixel covers one and a half picture pixels: the one nearest its centre.
                    MappingCase{"AFractionalScale", {0, 0, 1280, 720}, 1920, 1080, 1, 100, 2, 150, true},
                    // Outputs that start away from the X screen's corner.
                    MappingCase{"ALayoutAwayFromTheCorner", {0, 200, 1024, 568}, 1024, 568, 100, 300, 100, 100, false},
                    // A picture of another shape (one output of two): one picture pixel per X pixel.
                    MappingCase{"APictureOfOneOutputOfTwo", {0, 0, 2048, 768}, 1024, 768, 1100, 100, 1100, 100, true},
                    MappingCase{"APictureTooSmallForTheBlock", {0, 0, 1024, 768}, 120, 120, 100, 100, 100, 100, false},
                    MappingCase{
                        "APictureReachingTheBlockExactly", {0, 0, 1024, 768}, 164, 148, 163, 147, 163, 147, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LayoutBounds, HoldsEveryOutputOrTheWholeScreenWithoutThem)
{
    const ScreenArea two = x11::LayoutBounds({{0, 0, 1024, 768}, {1024, 0, 1280, 1024}}, 2304, 1024);
    EXPECT_EQ(two.x, 0);
    EXPECT_EQ(two.width, 2304);
    EXPECT_EQ(two.height, 1024);
    const ScreenArea none = x11::LayoutBounds({}, 800, 600);
    EXPECT_EQ(none.width, 800);
    EXPECT_EQ(none.height, 600);
}

struct RemovalCase {
    const char* name;
    const char* path;
    const char* temporaryFolder;
    bool ours;
    bool madeAfterTheRequest;
    bool removed;
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
    *out << c.name;
}

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, TakesAwayOnlyATemporaryFileMadeForTheRequest)
{
    const RemovalCase c = GetParam();
    const std::time_t requested = 1700000000;
    const uid_t us = 1000;
    EXPECT_EQ(portal::ShouldRemove(c.path, c.temporaryFolder, c.ours ? us : 0,
                                   c.madeAfterTheRequest ? requested : requested - 60, us, requested),
              c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Removal,
    testing::Values(
        // The wlroots back end's one file.
        RemovalCase{"TheWlrootsBackEndsFile", "/tmp/out.png", "/tmp", true, true, true},
        RemovalCase{"InTheTemporaryFolderOfTMPDIR", "/var/tmp/shot.png", "/var/tmp/", true, true, true},
        RemovalCase{"InTheUsersPictures", "/home/someone/Pictures/Screenshot.png", "/tmp", true, true, false},
        RemovalCase{"InAFolderInsideTheTemporaryOne", "/tmp/keep/out.png", "/tmp", true, true, false},
        RemovalCase{"SomeoneElses", "/tmp/out.png", "/tmp", false, true, false},
        RemovalCase{"OlderThanTheRequest", "/tmp/out.png", "/tmp", true, false, false},
        RemovalCase{"APathThatLeavesTheFolder", "/tmp/../home/someone/out.png", "/tmp", true, true, false},
        RemovalCase{"TheFolderItself", "/tmp/", "/tmp", true, true, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Files for the reader, in a folder of the test's own (not the temporary folder itself, where the
// reader would take them away).
class PictureFile : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarrin-portal-picture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A 3 x 2 picture, each pixel different.
    static testing_x11::Block Small()
    {
        testing_x11::Block block;
        block.width = 3;
        block.height = 2;
        block.pixels = {0x102030, 0x405060, 0x708090, 0xa0b0c0, 0xd0e0f0, 0x0f1e2d};
        return block;
    }
    std::vector<unsigned char> Bytes(const std::string& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& path, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string folder;
    const std::time_t now = std::time(nullptr);
};

TEST_F(PictureFile, ReadsAPngAndLeavesItWhereItIsNotATemporaryFile)
{
    const std::string path = folder + "/Screenshot.png";
    ASSERT_TRUE(testing_x11::SavePng(path, Small()));
    portal::Picture picture;
    ASSERT_TRUE(portal::ReadPortalPicture(path, now, picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.pixels, Small().pixels);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(PictureFile, TakesAwayAFileMadeForTheRequestInTheTemporaryFolder)
{
    char name[] = "/tmp/quarrin-portal-picture-XXXXXX.png";
    const int fd = mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(testing_x11::SavePng(name, Small()));
    portal::Picture picture;
    EXPECT_TRUE(portal::ReadPortalPicture(name, now, picture));
    EXPECT_FALSE(std::filesystem::exists(name));
    unlink(name);
}

TEST_F(PictureFile, RefusesWhatIsNotAPlainReadablePng)
{
    const std::string good = folder + "/good.png";
    ASSERT_TRUE(testing_x11::SavePng(good, Small()));
    const std::vector<unsigned char> bytes = Bytes(good);

    const std::string truncated = folder + "/truncated.png";
    Write(truncated, std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
    const std::string garbage = folder + "/garbage.png";
    Write(garbage, std::vector<unsigned char>(200, 0x5a));
    const std::string empty = folder + "/empty.png";
    Write(empty, {});
    // A picture whose header claims 100000 x 100000 pixels, with a correct checksum: refused from
    // the header, before anything of that size is made.
    std::vector<unsigned char> huge = bytes;
    for (int i : {16, 20}) {
        huge[i] = 0x00;
        huge[i + 1] = 0x01;
        huge[i + 2] = 0x86;
        huge[i + 3] = 0xa0;
    }
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    const std::string tooLarge = folder + "/too-large.png";
    Write(tooLarge, huge);
    const std::string link = folder + "/link.png";
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    // Opened without waiting for a writer: the read must not hang.
    const std::string fifo = folder + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string& path : {truncated, garbage, empty, tooLarge, link, fifo, folder, folder + "/missing.png"}) {
        portal::Picture picture;
        EXPECT_FALSE(portal::ReadPortalPicture(path, now, picture)) << path;
        EXPECT_EQ(picture.width, 0) << path;
    }
}

}  // namespace
