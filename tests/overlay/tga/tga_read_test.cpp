/*
 * Gives each test a temporary folder of its own, entered in SetUp, then left and removed in
 * TearDown, and puts a check for leaked descriptors round each read.
 */
#include "tga_read_test.h"

#include <cstring>

#include "open_files.h"
#include "tga_file.h"

void TgaReadTest::SetUp()
{
    ASSERT_TRUE(scratch_.Ok()) << "cannot make and enter a temporary folder";
    directory_ = scratch_.Path();
}

void TgaReadTest::TearDown()
{
    const std::error_code error = scratch_.Leave();
    EXPECT_FALSE(error) << "cannot remove " << directory_ << ": " << error.message();
}

void TgaReadTest::WriteFile(const std::filesystem::path& name, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_TRUE(testing_tga::WriteFile(name.string(), bytes)) << "cannot write " << name;
}

TgaImage TgaReadTest::Read(TgaHeader& header)
{
    // The known fill lets a test tell a header that was never written from one cleared to zero.
    std::memset(&header, kUntouchedHeaderByte, sizeof header);
    const std::size_t before = testing_support::OpenFileCount();
    TgaImage image = ReadTgaImage(header);
    EXPECT_EQ(testing_support::OpenFileCount(), before) << "the read left a file descriptor open";
    return image;
}
