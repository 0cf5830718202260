// Icons at sizes their resources lack: which of the icon's images a size is made from, and how its
// pixels are picked, at whole and at other factors. The expected pixels are worked by hand from the
// rule: each pixel takes the source pixel under its centre.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "winapi/icons/icon_scaling.h"

namespace {

// A square image whose pixel at (x, y) is 0xFF000000 | (y << 8) | x: each pixel says where it came
// from.
IconImage Numbered(int size)
{
    IconImage image;
    image.width = image.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.argb.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 8) | static_cast<std::uint32_t>(x));
    return image;
}

struct ScaleCase {
    const char* name;
    int from, to;
    std::vector<int> sourceOf;  // for each destination column (and row), the source one
};

void PrintTo(const ScaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class IconScaling : public testing::TestWithParam<ScaleCase> {};

TEST_P(IconScaling, EachPixelTakesTheSourcePixelUnderItsCentre)
{
    const ScaleCase& c = GetParam();
    const IconImage scaled = ScaleIconImage(Numbered(c.from), c.to);
    ASSERT_EQ(scaled.width, c.to);
    ASSERT_EQ(scaled.height, c.to);
    ASSERT_EQ(scaled.argb.size(), static_cast<std::size_t>(c.to * c.to));
    for (int y = 0; y < c.to; ++y)
        for (int x = 0; x < c.to; ++x) {
            const std::uint32_t expected = 0xFF000000u | static_cast<std::uint32_t>(c.sourceOf[y] << 8) |
                                           static_cast<std::uint32_t>(c.sourceOf[x]);
            ASSERT_EQ(scaled.argb[static_cast<std::size_t>(y * c.to + x)], expected) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Factors, IconScaling,
                         testing::Values(ScaleCase{"Same", 3, 3, {0, 1, 2}},
                                         // A whole factor: every pixel a square.
                                         ScaleCase{"Twice", 2, 4, {0, 0, 1, 1}},
                                         ScaleCase{"ThreeTimes", 2, 6, {0, 0, 0, 1, 1, 1}},
                                         // One and a half: centres at 1/3, 1 and 5/3 of a source pixel.
                                         ScaleCase{"OneAndAHalf", 2, 3, {0, 1, 1}},
                                         ScaleCase{"OneAndAQuarter", 4, 5, {0, 1, 2, 2, 3}},
                                         // Smaller: centres at 2/3, 2 and 10/3.
                                         ScaleCase{"ThreeQuarters", 4, 3, {0, 2, 3}}, ScaleCase{"Half", 4, 2, {1, 3}}),
                         [](const testing::TestParamInfo<ScaleCase>& p) { return std::string(p.param.name); });

TEST(IconScaling, KeepsTransparencyAsItIs)
{
    IconImage source;
    source.width = source.height = 2;
    source.argb = {0x00FF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu};
    const IconImage scaled = ScaleIconImage(source, 4);
    EXPECT_EQ(scaled.argb,
              (std::vector<std::uint32_t>{0x00FF0000u, 0x00FF0000u, 0xFF00FF00u, 0xFF00FF00u, 0x00FF0000u, 0x00FF0000u,
                                          0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0x00FFFFFFu, 0x00FFFFFFu,
                                          0xFF0000FFu, 0xFF0000FFu, 0x00FFFFFFu, 0x00FFFFFFu}));
}

TEST(IconScaling, ABrokenSourceOrSizeGivesNothing)
{
    IconImage shortOfPixels = Numbered(4);
    shortOfPixels.argb.pop_back();
    EXPECT_TRUE(ScaleIconImage(shortOfPixels, 8).argb.empty());
    EXPECT_TRUE(ScaleIconImage(Numbered(4), 0).argb.empty());
    EXPECT_TRUE(ScaleIconImage(IconImage{}, 8).argb.empty());
}

struct NearestCase {
    int size;
    int chosen;  // the width of the image it is made from
};

TEST(IconScaling, ASizeIsMadeFromTheImageNearestToItTheLargerOnATie)
{
    // The application icon's two sizes, in its group's order.
    const std::vector<IconImage> images = {Numbered(32), Numbered(16)};
    const NearestCase cases[] = {{64, 32}, {48, 32}, {40, 32}, {32, 32}, {25, 32},
                                 {24, 32}, {23, 16}, {20, 16}, {16, 16}, {8, 16}};
    for (const NearestCase& c : cases) {
        const IconImage* chosen = NearestSizedImage(images, c.size);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->width, c.chosen) << "for " << c.size;
    }
    EXPECT_EQ(NearestSizedImage({}, 32), nullptr);
}

}  // namespace
