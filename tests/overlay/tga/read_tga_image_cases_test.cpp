// What the reader makes of files the test writes itself: each header field that matters, short
// files, sizes up to and past the limit, and what lies around the pixel data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "read_tga_image.h"
#include "tga_file_bytes.h"
#include "tga_read_expectations.h"
#include "tga_read_test.h"

namespace {

using namespace tga_offset;

struct ReadCase {
    const char* name;
    std::vector<std::uint8_t> file;
    TgaReadResult result;
    std::uint32_t width = 0;  // of an Image
    std::uint32_t height = 0;
};

void PrintTo(const ReadCase& readCase, std::ostream* out)
{
    *out << readCase.name;
}

TgaFileBytes Tga(std::uint8_t imageType, std::uint16_t width, std::uint16_t height)
{
    return {imageType, width, height};
}

constexpr auto kImage = TgaReadResult::Image;
constexpr auto kRefused = TgaReadResult::RefusedType;
constexpr auto kTooLarge = TgaReadResult::TooLarge;

const ReadCase kCases[] = {
    {"type2_read_as_its_header_says", Tga(2, 3, 2).Append(24), kImage, 3, 2},
    // Every type but 2 is refused, compressed or not.
    {"type10_run_length_refused", Tga(10, 3, 2).Append(24), kRefused},
    {"type1_colour_mapped_refused", Tga(1, 3, 2).Byte(kColorMapType, 1).Append(24), kRefused},
    {"type3_grey_refused", Tga(3, 3, 2).Byte(kPixelDepth, 8).Append(6), kRefused},
    {"type0_no_image_refused", Tga(0, 3, 2).Append(24), kRefused},
    {"type130_refused", Tga(130, 3, 2).Append(24), kRefused},
    // A short file fills the header as far as it goes; the rest stays zero.
    {"empty_file_is_type0", {}, kRefused},
    {"two_bytes_are_type0", Tga(2, 3, 2).Byte(kIdLength, 5).Byte(kColorMapType, 1).Truncate(2), kRefused},
    {"three_bytes_type2_zero_size", Tga(2, 3, 2).Truncate(3), kImage, 0, 0},
    {"fifteen_bytes_give_half_the_height", Tga(2, 3, 0x0105).Truncate(15), kImage, 3, 5},
    {"seventeen_bytes_all_transparent", Tga(2, 4, 3).Truncate(17), kImage, 4, 3},
    {"header_only_all_transparent", Tga(2, 2, 2), kImage, 2, 2},
    // Pixels are 4 bytes from offset 18, whatever depth, ID or colour map the header gives.
    {"depth24_still_4_bytes_per_pixel", Tga(2, 2, 2).Byte(kPixelDepth, 24).Byte(kImageDescriptor, 0).Append(24), kImage,
     2, 2},
    {"id_bytes_are_the_first_pixel_bytes", Tga(2, 2, 1).Byte(kIdLength, 4).Append({'I', 'D', '!', 0}).Append(8), kImage,
     2, 1},
    {"colour_map_and_other_fields_not_consulted",
     Tga(2, 2, 2)
         .Byte(kColorMapType, 1)
         .Word(kColorMapFirstEntryIndex, 0x0201)
         .Word(kColorMapLength, 4)
         .Byte(kColorMapEntrySize, 24)
         .Word(kXOrigin, 0xFEDC)
         .Word(kYOrigin, 0xBA98)
         .Byte(kPixelDepth, 8)
         .Byte(kImageDescriptor, 0x20)
         .Append(16),
     kImage, 2, 2},
    {"short_pixel_data_rest_zero", Tga(2, 4, 4).Append(10), kImage, 4, 4},
    {"bytes_after_the_pixels_ignored", Tga(2, 2, 1).Append(8 + 26), kImage, 2, 1},
    {"zero_width", Tga(2, 0, 5).Append(16), kImage, 0, 5},
    {"zero_height", Tga(2, 7, 0).Append(16), kImage, 7, 0},
    // The size limit, computed in 64 bits.
    {"largest_header_size_too_large", Tga(2, 65535, 65535).Append(16), kTooLarge},
    // 32768 x 32768 x 4 is 2^32: in 32-bit arithmetic it would wrap to an empty image.
    {"size_wrapping_32_bits_too_large", Tga(2, 32768, 32768).Append(16), kTooLarge},
    {"one_row_over_the_limit_too_large", Tga(2, 8192, 8193).Append(16), kTooLarge},
    // Exactly kMaxTgaPixelBytes, so this allocates and clears 256 MiB: cheap next to the memory
    // here, and even with AddressSanitizer it adds only 32 MiB of shadow. Short data, so the check
    // covers both the copied start and the zeroed rest of the largest block.
    {"exactly_the_limit_read", Tga(2, 8192, 8192).Append(64), kImage, 8192, 8192},
};

class TgaReadCaseTest : public TgaReadTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TgaReadCaseTest, GivesTheResultAndBytesTheFileHolds)
{
    const ReadCase& readCase = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteFile(kTgaFileName, readCase.file));

    TgaHeader header;
    const TgaImage image = Read(header);

    EXPECT_EQ(image.result, readCase.result);
    ExpectHeaderIsFileStart(header, readCase.file);
    if (readCase.result == TgaReadResult::Image) {
        ExpectImageOfFileData(image, readCase.width, readCase.height, readCase.file);
    } else {
        ExpectNoImage(image);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TgaReadCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string{named.param.name}; });

// Each field of the record takes the file bytes at its offset, 16-bit fields low byte first.
TEST_F(TgaReadTest, HeaderFieldsTakeTheBytesAtTheirOffsets)
{
    std::vector<std::uint8_t> file;
    for (std::uint8_t byte = 0x01; byte <= 0x12; ++byte) {
        file.push_back(byte);
    }
    ASSERT_NO_FATAL_FAILURE(WriteFile(kTgaFileName, file));

    TgaHeader header;
    EXPECT_EQ(Read(header).result, TgaReadResult::RefusedType);  // type 3

    // Copied out: the fields are packed, and the test framework takes its values by reference.
    TgaHeader h;
    std::memcpy(&h, &header, sizeof h);
    const unsigned fields[] = {h.idLength,       h.colorMapType,
                               h.imageType,      h.colorMapFirstEntryIndex,
                               h.colorMapLength, h.colorMapEntrySize,
                               h.xOrigin,        h.yOrigin,
                               h.width,          h.height,
                               h.pixelDepth,     h.imageDescriptor};
    const unsigned expected[] = {0x01, 0x02, 0x03, 0x0504, 0x0706, 0x08, 0x0A09, 0x0C0B, 0x0E0D, 0x100F, 0x11, 0x12};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(fields[i], expected[i]) << "field " << i << " in file order";
    }
}

}  // namespace
