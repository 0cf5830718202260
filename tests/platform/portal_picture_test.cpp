// The desktop portal's picture: which of its pixels shows a pixel of the X screen, which files are
// removed after reading, and a reader that refuses what is not a plain, readable PNG within the
// display's bound.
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
#include "portal/portal_picture_file.h"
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
    portal::FileFacts file;
    bool removed;
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr uid_t kUs = 1000;
// The request was sent at this time; a file system with whole seconds says 1700000000.0 for a
// file made in the same second.
constexpr timespec kRequested{1700000000, 500000000};

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, TakesAwayOnlyAFileOfOursMadeSinceTheRequest)
{
    const RemovalCase c = GetParam();
    EXPECT_EQ(portal::MadeForTheRequest(c.file, kUs, kRequested), c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Removal,
    testing::Values(RemovalCase{"MadeAfterTheRequest", {true, kUs, 1, {1700000000, 700000000}}, true},
                    RemovalCase{"MadeAtTheRequestsInstant", {true, kUs, 1, kRequested}, true},
                    RemovalCase{"MadeJustBeforeTheRequest", {true, kUs, 1, {1700000000, 499999999}}, false},
                    RemovalCase{"MadeAMinuteBefore", {true, kUs, 1, {1699999940, 600000000}}, false},
                    RemovalCase{"WholeSecondsInTheRequestsSecond", {true, kUs, 1, {1700000000, 0}}, true},
                    RemovalCase{"WholeSecondsTheSecondBefore", {true, kUs, 1, {1699999999, 0}}, false},
                    RemovalCase{"SomeoneElses", {true, 0, 1, {1700000001, 1}}, false},
                    RemovalCase{"NotARegularFile", {false, kUs, 1, {1700000001, 1}}, false},
                    RemovalCase{"WithASecondName", {true, kUs, 2, {1700000001, 1}}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The bound a display sets on the portal's picture: its layout at four times its size at most.
TEST(PictureBound, IsTheLayoutAtTheLargestScaleAndNeverMoreThanTheLargestDesktops)
{
    const portal::PictureBound small = portal::BoundFor({0, 0, 1024, 768});
    EXPECT_EQ(small.width, 4096);
    EXPECT_EQ(small.height, 3072);
    EXPECT_EQ(small.pixels, 4096u * 3072u);
    EXPECT_LT(small.bytes, 256u * 1024 * 1024);
    EXPECT_GE(small.bytes, small.pixels * 8);
    // An X screen of three 8K outputs at scale 1 is as large as any desktop made.
    const portal::PictureBound huge = portal::BoundFor({0, 0, 3 * 7680, 4320});
    EXPECT_EQ(huge.pixels, 80u * 1000 * 1000);
    EXPECT_EQ(huge.bytes, 256u * 1024 * 1024);
}

// Files for the reader, in a folder of the test's own.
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
    // What the portal's reader makes of the file at path on a display of this layout.
    static portal::Decoded Read(const std::string& path, portal::Picture& picture,
                                const x11::ScreenArea& layout = {0, 0, 1024, 768})
    {
        const portal::PictureBound bound = portal::BoundFor(layout);
        const portal::PictureFile file(path);
        std::vector<unsigned char> bytes;
        switch (file.ReadAll(bound.bytes, bytes)) {
        case portal::PictureFile::Read::Read: return portal::DecodePortalPicture(bytes, bound, picture);
        case portal::PictureFile::Read::Unreadable: return portal::Decoded::Unreadable;
        case portal::PictureFile::Read::TooLarge: return portal::Decoded::TooLarge;
        }
        return portal::Decoded::Unreadable;
    }
    // The small picture with a header that claims width x height, its checksum put right.
    std::vector<unsigned char> Claiming(std::uint32_t width, std::uint32_t height) const
    {
        const std::string good = folder + "/claimed.png";
        EXPECT_TRUE(testing_x11::SavePng(good, Small()));
        std::vector<unsigned char> bytes = Bytes(good);
        unlink(good.c_str());
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
        }
        const uLong crc = crc32(0, bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        return bytes;
    }
    static timespec Now()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now;
    }

    std::string folder;
};

TEST_F(PictureFile, ReadsAPngAndRemovesItWhenItWasMadeForTheRequestWhereverItIs)
{
    // The folders the desktops' portals use: the Pictures folder, the temporary folder.
    ASSERT_EQ(mkdir((folder + "/Pictures").c_str(), 0700), 0);
    for (const std::string& path : {folder + "/Pictures/Screenshot.png", folder + "/out.png"}) {
        const timespec requested = Now();
        ASSERT_TRUE(testing_x11::SavePng(path, Small()));
        portal::Picture picture;
        ASSERT_EQ(Read(path, picture), portal::Decoded::Read) << path;
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.pixels, Small().pixels);
        EXPECT_TRUE(portal::PictureFile(path).RemoveIfMadeFor(requested)) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(PictureFile, LeavesEveryFileThatIsNotProvablyTheOneMadeForTheRequest)
{
    // Made a second before the request.
    const std::string older = folder + "/holiday.png";
    ASSERT_TRUE(testing_x11::SavePng(older, Small()));
    const timespec aSecondLater{Now().tv_sec + 1, 0};
    EXPECT_FALSE(portal::PictureFile(older).RemoveIfMadeFor(aSecondLater));

    // Made after the request, but with a second name, or behind a link.
    const timespec requested = Now();
    const std::string twoNames = folder + "/two-names.png";
    ASSERT_TRUE(testing_x11::SavePng(twoNames, Small()));
    ASSERT_EQ(link(twoNames.c_str(), (folder + "/second-name.png").c_str()), 0);
    const std::string target = folder + "/target.png";
    ASSERT_TRUE(testing_x11::SavePng(target, Small()));
    const std::string symbolic = folder + "/link.png";
    ASSERT_EQ(symlink(target.c_str(), symbolic.c_str()), 0);
    EXPECT_FALSE(portal::PictureFile(twoNames).RemoveIfMadeFor(requested));
    EXPECT_FALSE(portal::PictureFile(symbolic).RemoveIfMadeFor(requested));
    for (const std::string& path : {older, twoNames, target, symbolic})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;

    // Put at the name after it was opened: not the file that was read.
    const std::string renamed = folder + "/renamed.png";
    const std::string other = folder + "/other.png";
    ASSERT_TRUE(testing_x11::SavePng(renamed, Small()));
    ASSERT_TRUE(testing_x11::SavePng(other, Small()));
    const portal::PictureFile opened(renamed);
    ASSERT_EQ(rename(other.c_str(), renamed.c_str()), 0);
    EXPECT_FALSE(opened.RemoveIfMadeFor(requested));
    EXPECT_TRUE(std::filesystem::exists(renamed));
    // The same, left as it was, goes: the cases above stayed for their own reasons.
    EXPECT_TRUE(portal::PictureFile(renamed).RemoveIfMadeFor(requested));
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
    const std::string link = folder + "/link.png";
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    // Opened without waiting for a writer: the read must not hang.
    const std::string fifo = folder + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string& path :
         {truncated, garbage, empty, link, fifo, folder, folder + "/missing.png", std::string("relative.png")}) {
        portal::Picture picture;
        EXPECT_EQ(Read(path, picture), portal::Decoded::Unreadable) << path;
        EXPECT_EQ(picture.width, 0) << path;
    }
}

TEST_F(PictureFile, RefusesAPictureLargerThanTheDisplayFromItsHeader)
{
    struct Claim {
        std::uint32_t width, height;
        portal::Decoded decoded;
    };
    // On a 600 x 300 display: at most 2400 x 1200. A header that claims more is refused before
    // anything of that size is made; one that claims less is only cut short.
    for (const Claim& claim :
         {Claim{100000, 100000, portal::Decoded::TooLarge}, Claim{2401, 3, portal::Decoded::TooLarge},
          Claim{3, 1201, portal::Decoded::TooLarge}, Claim{8900, 8900, portal::Decoded::TooLarge},
          Claim{2400, 1200, portal::Decoded::Unreadable}}) {
        const std::string path = folder + "/claims.png";
        Write(path, Claiming(claim.width, claim.height));
        portal::Picture picture;
        EXPECT_EQ(Read(path, picture, {0, 0, 600, 300}), claim.decoded) << claim.width << " x " << claim.height;
        EXPECT_EQ(picture.width, 0);
    }
    // A file larger than any PNG of the bound's pixels.
    const std::string big = folder + "/big.png";
    Write(big, std::vector<unsigned char>(portal::BoundFor({0, 0, 8, 8}).bytes + 1, 0));
    portal::Picture picture;
    EXPECT_EQ(Read(big, picture, {0, 0, 8, 8}), portal::Decoded::TooLarge);
}

}  // namespace
