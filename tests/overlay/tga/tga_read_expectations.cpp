/*
 * Turns what the reader gave back into GoogleTest failures. Header and pixel bytes are compared by
 * shared checks that return an empty string on success and a description otherwise, so the text
 * itself appears in the failure.
 */
#include "tga_read_expectations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "tga_read_check.h"

namespace {

constexpr std::size_t kHeaderSize = sizeof(TgaHeader);

}  // namespace

void PrintTo(TgaReadResult result, std::ostream* out)
{
    *out << TgaReadResultName(result);
}

void ExpectHeaderIsFileStart(const TgaHeader& header, const std::vector<std::uint8_t>& file)
{
    EXPECT_EQ(HeaderFailure(header, file), "") << "a " << file.size() << "-byte file";
}

void ExpectHeaderUntouched(const TgaHeader& header, std::uint8_t fill)
{
    std::uint8_t actual[kHeaderSize];
    std::memcpy(actual, &header, kHeaderSize);
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        // Unary plus promotes the bytes to int, so a failure prints numbers, not characters.
        EXPECT_EQ(+actual[i], +fill) << "header byte " << i << " was written";
    }
}

void ExpectImageOfFileData(const TgaImage& image, std::uint32_t width, std::uint32_t height,
                           const std::vector<std::uint8_t>& file)
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(image.result, TgaReadResult::Image);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // Even an empty block is a block: the caller frees what it gets, and null means "none".
    ASSERT_NE(image.pixels, nullptr);
    if (image.width != width || image.height != height) {
        return;  // the block's size is not known
    }
    // Widened before multiplying: in 32 bits, 32768 x 32768 x 4 would wrap to 0.
    const std::size_t size = std::size_t{width} * height * 4;
    EXPECT_EQ(PixelBlockFailure(image.pixels.get(), size, file), "");
}

void ExpectNoImage(const TgaImage& image)
{
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 0u);
    EXPECT_EQ(image.pixels, nullptr);
}
