// What the reader does when "test.tga" is missing, unreadable, or something other than a regular
// file: it must neither block, nor read endlessly, nor leave anything open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "open_files.h"
#include "read_tga_image.h"
#include "run_in_child.h"
#include "tga_file_bytes.h"
#include "tga_read_expectations.h"
#include "tga_read_test.h"

namespace {

// A type-2 image that the reader would take if it read the bytes it is given.
const std::vector<std::uint8_t> kTwoByOneImage = TgaFileBytes(2, 2, 1).Append(8);

// Each makes "test.tga" in the current directory and returns a descriptor to keep open during
// the read and close after it, or -1.
int MakeNothing()
{
    return -1;
}

int MakeDanglingSymlink()
{
    return ::symlink("absent.tga", kTgaFileName) == 0 ? -1 : -2;
}

int MakeListeningSocket()
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kTgaFileName);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 1) != 0) {
        if (server >= 0) {
            ::close(server);
        }
        return -2;
    }
    return server;
}

int MakeDirectory()
{
    return ::mkdir(kTgaFileName, 0755) == 0 ? -1 : -2;
}

// Opening a FIFO for reading waits for a writer unless asked not to.
int MakeFifo()
{
    return ::mkfifo(kTgaFileName, 0644) == 0 ? -1 : -2;
}

// A FIFO with a writer that has already written a whole image: reading it would give an Image.
int MakeFifoHoldingAnImage()
{
    if (::mkfifo(kTgaFileName, 0644) != 0) {
        return -2;
    }
    // Read-write so that this open does not wait for a reader either.
    const int writer = ::open(kTgaFileName, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0 ||
        ::write(writer, kTwoByOneImage.data(), kTwoByOneImage.size()) != static_cast<ssize_t>(kTwoByOneImage.size())) {
        if (writer >= 0) {
            ::close(writer);
        }
        return -2;
    }
    return writer;
}

int MakeSymlinkToDevZero()
{
    return ::symlink("/dev/zero", kTgaFileName) == 0 ? -1 : -2;
}

int MakeSymlinkToDevNull()
{
    return ::symlink("/dev/null", kTgaFileName) == 0 ? -1 : -2;
}

struct SpecialCase {
    const char* name;
    int (*make)();  // -2: could not make it
    TgaReadResult result;
};

void PrintTo(const SpecialCase& specialCase, std::ostream* out)
{
    *out << specialCase.name;
}

const SpecialCase kCases[] = {
    // Nothing that can be opened: silent, and the header is not even cleared.
    {"missing", MakeNothing, TgaReadResult::NoFile},
    {"dangling_symlink", MakeDanglingSymlink, TgaReadResult::NoFile},
    {"unix_socket", MakeListeningSocket, TgaReadResult::NoFile},  // open gives ENXIO
    // Opens, but is no regular file: no byte is read, so the header is all zero, type 0.
    {"directory", MakeDirectory, TgaReadResult::RefusedType},
    {"fifo_without_writer", MakeFifo, TgaReadResult::RefusedType},
    {"fifo_holding_an_image", MakeFifoHoldingAnImage, TgaReadResult::RefusedType},
    {"symlink_to_dev_zero", MakeSymlinkToDevZero, TgaReadResult::RefusedType},
    {"symlink_to_dev_null", MakeSymlinkToDevNull, TgaReadResult::RefusedType},
};

class TgaSpecialFileTest : public TgaReadTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(TgaSpecialFileTest, IsNotReadAndLeavesNothingOpen)
{
    const SpecialCase& specialCase = GetParam();
    const int keepOpen = specialCase.make();
    ASSERT_NE(keepOpen, -2) << "cannot make " << specialCase.name << ": " << std::strerror(errno);

    TgaHeader header;
    const TgaImage image = Read(header);
    if (keepOpen >= 0) {
        ::close(keepOpen);
    }

    EXPECT_EQ(image.result, specialCase.result);
    ExpectNoImage(image);
    if (specialCase.result == TgaReadResult::NoFile) {
        ExpectHeaderUntouched(header, kUntouchedHeaderByte);
    } else {
        ExpectHeaderIsFileStart(header, {});
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TgaSpecialFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string{named.param.name}; });

// A symbolic link to a regular file is that file.
TEST_F(TgaReadTest, SymlinkToARegularFileIsRead)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile("real.tga", kTwoByOneImage));
    ASSERT_EQ(::symlink("real.tga", kTgaFileName), 0) << std::strerror(errno);

    TgaHeader header;
    const TgaImage image = Read(header);

    ExpectImageOfFileData(image, 2, 1, kTwoByOneImage);
    ExpectHeaderIsFileStart(header, kTwoByOneImage);
}

// A file we may not read is like no file. Root reads everything, so the read runs in a child that
// drops to the unprivileged "nobody" ids first.
TEST_F(TgaReadTest, UnreadableFileIsNoFile)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(kTgaFileName, kTwoByOneImage));
    ASSERT_EQ(::chmod(kTgaFileName, 0), 0);
    // The folder must stay searchable to that user, or the open would fail for another reason.
    ASSERT_EQ(::chmod(Directory().c_str(), 0711), 0);

    enum : int { kOk, kCannotDrop = 10, kStillReadable, kNotNoFile, kHeaderWritten, kLeftOpen };
    const int status = RunInChild([] {
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                return int{kCannotDrop};
            }
        }
        if (::access(kTgaFileName, R_OK) == 0) {
            return int{kStillReadable};
        }
        TgaHeader header;
        std::memset(&header, kUntouchedHeaderByte, sizeof header);
        const std::size_t before = testing_support::OpenFileCount();
        const TgaImage image = ReadTgaImage(header);
        const std::size_t after = testing_support::OpenFileCount();
        if (image.result != TgaReadResult::NoFile || image.pixels) {
            return int{kNotNoFile};
        }
        for (std::size_t i = 0; i < sizeof header; ++i) {
            if (reinterpret_cast<const std::uint8_t*>(&header)[i] != kUntouchedHeaderByte) {
                return int{kHeaderWritten};
            }
        }
        return after == before ? int{kOk} : int{kLeftOpen};
    });
    if (status == kCannotDrop || status == kStillReadable) {
        GTEST_SKIP() << "cannot make a file unreadable here (no unprivileged user to switch to)";
    }
    EXPECT_EQ(status, kOk) << "in the child: 12 not NoFile, 13 header written, 14 descriptor left "
                              "open, -1 crashed";
}

}  // namespace
