// The application icon as the program finds it, against res/quarrin.ico read by the test's own
// reader: the group's entries, the images' bytes, and the decoded pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ico_file_reader.h"
#include "resources/icon_resource.h"
#include "resources/load_icon_group.h"
#include "resources/resource_bytes.h"
#include "win/resources.h"

#include "resource.h"

namespace {

constexpr WORD kIconType = 3;
constexpr WORD kIconGroupType = 14;

std::vector<std::uint8_t> Bytes(std::span<const std::byte> bytes)
{
    std::vector<std::uint8_t> out;
    for (std::byte b : bytes) {
        out.push_back(std::to_integer<std::uint8_t>(b));
    }
    return out;
}

class ApplicationIcon : public testing::Test {
protected:
    void SetUp() override
    {
        m_file = ReadIcoFile(QUARRIN_ICON_FILE);
        ASSERT_EQ(m_file.size(), 2u) << "cannot read " << QUARRIN_ICON_FILE;
        const auto groupBytes = FindResourceBytes(GetModuleHandleA(nullptr), kIconGroupType, IDR_MAINFRAME);
        ASSERT_TRUE(groupBytes.has_value());
        const auto group = ParseIconGroup(*groupBytes);
        ASSERT_TRUE(group.has_value());
        m_group = *group;
    }

    std::vector<IcoFileImage> m_file;
    IconGroup m_group;
};

TEST_F(ApplicationIcon, GroupHoldsA32And16PixelImageOf16Colours)
{
    ASSERT_EQ(m_group.entries.size(), 2u);
    const int sizes[] = {32, 16};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const IconGroupEntry& entry = m_group.entries[i];
        EXPECT_EQ(entry.width, sizes[i]);
        EXPECT_EQ(entry.height, sizes[i]);
        EXPECT_EQ(entry.colourCount, 16);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bitCount, 4);
        EXPECT_EQ(entry.bytesInRes, m_file[i].bytes.size());
        // The file agrees, so the test's own decoding below applies to it.
        EXPECT_EQ(m_file[i].width, sizes[i]);
        EXPECT_EQ(m_file[i].height, sizes[i]);
        EXPECT_EQ(m_file[i].colourCount, 16);
        EXPECT_EQ(m_file[i].bitCount, 4);
    }
}

TEST_F(ApplicationIcon, EachImageIsTheFilesImageByteForByte)
{
    for (std::size_t i = 0; i < m_group.entries.size() && i < m_file.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const auto image = FindResourceBytes(GetModuleHandleA(nullptr), kIconType, m_group.entries[i].id);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(Bytes(*image), m_file[i].bytes);
    }
}

TEST_F(ApplicationIcon, DecodedPixelsAreTheFilesPixels)
{
    const auto images = LoadIconGroupImages(GetModuleHandleA(nullptr), IDR_MAINFRAME);
    ASSERT_TRUE(images.has_value());
    ASSERT_EQ(images->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const IconImage& image = (*images)[i];
        const std::vector<std::uint32_t> expected = DecodeFourBitImage(m_file[i]);
        ASSERT_EQ(image.width, m_file[i].width);
        ASSERT_EQ(image.height, m_file[i].height);
        ASSERT_EQ(expected.size(), image.argb.size());
        for (std::size_t p = 0; p < expected.size(); ++p) {
            const auto width = static_cast<std::size_t>(image.width);
            ASSERT_EQ(image.argb[p], expected[p]) << "first difference at x " << p % width << ", y " << p / width;
        }
    }
}

// Both decoders could share a mistake of orientation, so a few pixels of the picture itself, top
// row first: a red square at the top left, a translucent blue one over its lower right corner
// (the overlap purple), nothing in the other two corners.
TEST_F(ApplicationIcon, PictureIsTheRightWayUp)
{
    const auto images = LoadIconGroupImages(GetModuleHandleA(nullptr), IDR_MAINFRAME);
    ASSERT_TRUE(images.has_value() && !images->empty());
    const IconImage& big = images->front();
    ASSERT_EQ(big.width, 32);
    const auto at = [&](int x, int y) { return big.argb[static_cast<std::size_t>(y * 32 + x)]; };
    EXPECT_EQ(at(6, 6), 0xFFFF0000u);    // red
    EXPECT_EQ(at(25, 25), 0xFF0000FFu);  // blue
    EXPECT_EQ(at(16, 16), 0xFF800080u);  // purple
    EXPECT_EQ(at(31, 0) >> 24, 0u);      // top right: transparent
    EXPECT_EQ(at(0, 31) >> 24, 0u);      // bottom left: transparent
}

}  // namespace
