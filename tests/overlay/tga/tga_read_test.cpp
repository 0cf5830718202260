#include "tga_read_test.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "open_descriptor_count.h"

void TgaReadTest::SetUp()
{
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrin-tga-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a folder from " << pattern;
    directory_ = pattern;
    std::filesystem::current_path(directory_);
}

void TgaReadTest::TearDown()
{
    std::filesystem::current_path(previous_);
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
        EXPECT_FALSE(error) << "cannot remove " << directory_ << ": " << error.message();
    }
}

void TgaReadTest::WriteFile(const std::filesystem::path& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file{name, std::ios::binary | std::ios::trunc};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << "cannot write " << name;
}

TgaImage TgaReadTest::Read(TgaHeader& header)
{
    std::memset(&header, kUntouchedHeaderByte, sizeof header);
    const std::size_t before = OpenDescriptorCount();
    TgaImage image = ReadTgaImage(header);
    EXPECT_EQ(OpenDescriptorCount(), before) << "the read left a file descriptor open";
    return image;
}
