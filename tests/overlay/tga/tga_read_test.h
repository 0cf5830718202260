#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "read_tga_image.h"
#include "scratch_directory.h"

// Each test runs in a fresh temporary folder, made the current directory for the test, so that the
// reader's "test.tga" is the file the test put there. The folder and all in it go afterwards.
// Files are written with the tests' TGA file writer, and open files counted as the other tests
// count them.
class TgaReadTest : public ::testing::Test {
protected:
    // Every byte of the header before a read, so that both "left untouched" and "zeroed" show.
    static constexpr std::uint8_t kUntouchedHeaderByte = 0xA5;

    void SetUp() override;
    void TearDown() override;

    static void WriteFile(const std::filesystem::path& name, const std::vector<std::uint8_t>& bytes);

    // ReadTgaImage into header, which is first filled with kUntouchedHeaderByte; fails the test if
    // the call leaves a file descriptor open.
    static TgaImage Read(TgaHeader& header);

    const std::filesystem::path& Directory() const { return directory_; }

private:
    ScratchDirectory scratch_{"quarrin-tga"};
    std::filesystem::path directory_;
};
