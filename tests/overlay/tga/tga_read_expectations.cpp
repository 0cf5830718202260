#include "tga_read_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 18;

// Offset of the first byte of block[0, size) that is not 0, or size. Compares in chunks, since a
// block may be 256 MiB and a byte loop is slow in an instrumented build.
std::size_t FirstNonZero(const std::uint8_t* block, std::size_t size)
{
    static const std::uint8_t zeros[1 << 16] = {};
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t chunk = std::min(size - offset, sizeof zeros);
        if (std::memcmp(block + offset, zeros, chunk) != 0) {
            return offset + static_cast<std::size_t>(std::find_if(block + offset, block + offset + chunk,
                                                                  [](std::uint8_t b) { return b != 0; }) -
                                                     (block + offset));
        }
        offset += chunk;
    }
    return size;
}

}  // namespace

void PrintTo(TgaReadResult result, std::ostream* out)
{
    switch (result) {
    case TgaReadResult::NoFile: *out << "NoFile"; return;
    case TgaReadResult::RefusedType: *out << "RefusedType"; return;
    case TgaReadResult::TooLarge: *out << "TooLarge"; return;
    case TgaReadResult::OutOfMemory: *out << "OutOfMemory"; return;
    case TgaReadResult::Image: *out << "Image"; return;
    }
    *out << "TgaReadResult(" << static_cast<int>(result) << ")";
}

void ExpectHeaderIsFileStart(const TgaHeader& header, const std::vector<std::uint8_t>& file)
{
    std::uint8_t expected[kHeaderSize] = {};
    std::copy_n(file.begin(), std::min(file.size(), kHeaderSize), expected);
    std::uint8_t actual[kHeaderSize];
    std::memcpy(actual, &header, kHeaderSize);
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        EXPECT_EQ(+actual[i], +expected[i]) << "header byte " << i << " of a " << file.size() << "-byte file";
    }
}

void ExpectHeaderUntouched(const TgaHeader& header, std::uint8_t fill)
{
    std::uint8_t actual[kHeaderSize];
    std::memcpy(actual, &header, kHeaderSize);
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        EXPECT_EQ(+actual[i], +fill) << "header byte " << i << " was written";
    }
}

void ExpectImageOfFileData(const TgaImage& image, std::uint32_t width, std::uint32_t height,
                           const std::vector<std::uint8_t>& file)
{
    ASSERT_EQ(image.result, TgaReadResult::Image);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // Even an empty block is a block: the caller frees what it gets, and null means "none".
    ASSERT_NE(image.pixels, nullptr);
    if (image.width != width || image.height != height) {
        return;  // the block's size is not known
    }
    const std::size_t size = std::size_t{width} * height * 4;
    const std::size_t supplied = file.size() > kHeaderSize ? std::min(file.size() - kHeaderSize, size) : 0;
    const std::uint8_t* block = image.pixels.get();
    if (supplied > 0) {
        const std::uint8_t* stored = file.data() + kHeaderSize;
        const std::uint8_t* differs = std::mismatch(block, block + supplied, stored).first;
        if (differs != block + supplied) {
            const auto at = static_cast<std::size_t>(differs - block);
            ADD_FAILURE() << "pixel byte " << at << " is " << +block[at] << ", file byte " << kHeaderSize + at << " is "
                          << +stored[at];
        }
    }
    const std::size_t nonZero = supplied + FirstNonZero(block + supplied, size - supplied);
    if (nonZero != size) {
        ADD_FAILURE() << "pixel byte " << nonZero << " is " << +block[nonZero] << ", but the file supplies only "
                      << supplied << " of " << size << " pixel bytes and the rest must be 0";
    }
}

void ExpectNoImage(const TgaImage& image)
{
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 0u);
    EXPECT_EQ(image.pixels, nullptr);
}
