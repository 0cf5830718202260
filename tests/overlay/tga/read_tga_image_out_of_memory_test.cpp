// A pixel block that cannot be allocated is refused, not a crash. The allocation is made to fail
// by a low address-space limit, set in a child process so that this one keeps its memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "read_tga_image.h"
#include "run_in_child.h"
#include "tga_file.h"
#include "tga_file_bytes.h"
#include "tga_read_test.h"

#include "address_sanitizer.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The address space this process has mapped now, in bytes, or 0 if unknown.
std::size_t MappedBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    const bool known = statm != nullptr && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm != nullptr) {
        std::fclose(statm);
    }
    return known ? pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

bool Write(const std::vector<std::uint8_t>& bytes)
{
    return testing_tga::WriteFile(kTgaFileName, bytes);
}

TEST_F(TgaReadTest, BlockThatCannotBeAllocatedIsOutOfMemory)
{
#ifdef QUARRIN_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory and aborts on a failed "
                    "allocation instead of returning null, so an address-space limit cannot "
                    "make operator new fail softly under it";
#endif
    // Built before the limit is set: 8192 x 6400 x 4 bytes is 200 MiB, within kMaxTgaPixelBytes.
    const std::vector<std::uint8_t> twoHundredMiB = TgaFileBytes(2, 8192, 6400).Append(64);
    const std::vector<std::uint8_t> huge = TgaFileBytes(2, 65535, 65535).Append(64);
    const std::vector<std::uint8_t> small = TgaFileBytes(2, 2, 2).Append(16);

    enum : int {
        kOk,
        kNoLimit = 10,
        kLimitIneffective,
        kNotOutOfMemory,
        kNotTooLarge,
        kSmallFails,
    };
    const int status = RunInChild([&] {
        const std::size_t mapped = MappedBytes();
        const rlim_t limit = mapped + 64 * kMiB;  // room for the small things, not for 200 MiB
        rlimit current{};
        if (mapped == 0 || ::getrlimit(RLIMIT_AS, &current) != 0 ||
            (current.rlim_max != RLIM_INFINITY && current.rlim_max < limit)) {
            return int{kNoLimit};
        }
        const rlimit lowered{limit, current.rlim_max};
        if (::setrlimit(RLIMIT_AS, &lowered) != 0) {
            return int{kNoLimit};
        }
        // Without this the test would show nothing: the limit must stop a 200 MiB block.
        void* probe = ::operator new(200 * kMiB, std::nothrow);
        if (probe != nullptr) {
            ::operator delete(probe);
            return int{kLimitIneffective};
        }
        TgaHeader header;
        if (!Write(twoHundredMiB)) {
            return int{kNoLimit};
        }
        if (ReadTgaImage(header).result != TgaReadResult::OutOfMemory) {
            return int{kNotOutOfMemory};
        }
        // The size is checked before anything is allocated: were it not, this would come back
        // OutOfMemory too.
        if (!Write(huge) || ReadTgaImage(header).result != TgaReadResult::TooLarge) {
            return int{kNotTooLarge};
        }
        // The limit leaves ordinary reads working, so OutOfMemory above was the block's size.
        if (!Write(small)) {
            return int{kNoLimit};
        }
        const TgaImage image = ReadTgaImage(header);
        if (image.result != TgaReadResult::Image || image.width != 2 || image.height != 2 ||
            std::memcmp(image.pixels.get(), small.data() + 18, 16) != 0) {
            return int{kSmallFails};
        }
        return int{kOk};
    });
    ASSERT_NE(status, kNoLimit) << "cannot set an address-space limit in the child";
    EXPECT_EQ(status, kOk) << "in the child: 11 the limit lets 200 MiB through, 12 not OutOfMemory, "
                              "13 the huge size not TooLarge, 14 a small image not read, -1 crashed";
}

}  // namespace
