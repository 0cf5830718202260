// Memory made ahead, as the program makes it while its dialog first waits for input: a bitmap's
// memory and a pixel block for a picture the size of the screen. A first press of a picture about
// that size takes both and makes no memory of its own. Where either cannot be had, the press makes
// its own and draws the same. Memory is made to run out by size (failing_memory.h). Memory made
// ahead is kept for the process's life: each test needs a process of its own, as ctest gives it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "failing_memory.h"
#include "screen_fixture.h"
#include "shared_segments.h"
#include "tga_picture.h"
#include "winapi/gdi/memory_ahead.h"

namespace command_test {
namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight * 4;

[[maybe_unused]] testing::Environment* const g_display = UseDisplay({kScreenWidth, kScreenHeight, 24, false});

// A picture of a little over half the screen's bytes, the least that memory of the screen's size
// serves, inside the screen at (100, 100).
constexpr int kWidth = 520, kHeight = 300;
static_assert(std::size_t{kWidth} * kHeight * 4 * 2 >= kScreenBytes);

constexpr int kMargin = 8;

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// The resident memory's peak starts again from what is resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::vector<std::string> SegmentsOfOurs()
{
    std::vector<std::string> ids;
    for (const testing_support::SharedSegmentRow& row : testing_support::SharedSegmentsMadeBy(getpid()))
        ids.push_back(row.id);
    return ids;
}

class MemoryAhead : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_TRUE(SegmentsOfOurs().empty())
            << "memory is kept from an earlier test: run each test in a process of its own, as ctest does";
        // Everything the test itself needs is made before any memory is made ahead: the test's
        // blocks come from the same allocator, and one of the picture's size would take it.
        ASSERT_TRUE(WriteTestTga(m_picture));
        m_before = Read(probe, m_region);
        m_expected = BlendedOver(m_picture, m_before, m_region);
        m_after = m_before;
    }

    // Presses Test and checks what it drew; the kilobytes the press added to the resident memory
    // at its peak.
    long PressAndCheck()
    {
        ResetPeak();
        const long resident = StatusKilobytes("VmRSS:");
        RunCommand();
        const long added = StatusKilobytes("VmHWM:") - resident;
        m_after = Read(probe, m_region);
        EXPECT_TRUE(SameBlock(m_expected, m_after, m_region));
        return added;
    }

    const TgaPicture m_picture = VariedPicture(kWidth, kHeight);
    const Region m_region = AroundBlock(probe, kWidth, kHeight, kMargin);
    testing_x11::Block m_before, m_expected, m_after;
};

TEST_F(MemoryAhead, ServesTheFirstPressOfAPictureAboutTheScreensSize)
{
    ASSERT_TRUE(MakeMemoryAhead());
    const std::vector<std::string> segments = SegmentsOfOurs();

    [[maybe_unused]] const long added = PressAndCheck();

    EXPECT_EQ(SegmentsOfOurs(), segments) << "the press made a segment of its own";
#if !defined(QUARRIN_TEST_ASAN)
    // New memory for the pixel block or the bitmap would be resident at the press's peak, a
    // picture's bytes each; what else the press and the box driver's thread touch is less than a
    // third of one. (Under AddressSanitizer the pixel block is the sanitizer's, made afresh.)
    EXPECT_LT(added * 1024, kWidth * kHeight * 4 / 3) << "the press made memory of its own: " << added << " kB";
#endif
}

// The bitmap's memory (a segment, or a block where the server shares none), then the pixel block
// with the allocator's header: each fails in a test of its own, and the press makes its own.
TEST_F(MemoryAhead, ForTheBitmapThatCannotBeHadLeavesThePressToMakeItsOwn)
{
    FailBlocksOfExactly(kScreenBytes);
    EXPECT_FALSE(MakeMemoryAhead());
    EXPECT_TRUE(BlockFailureHappened()) << "the bitmap's memory was not asked for";
    EXPECT_TRUE(SegmentsOfOurs().empty());

    PressAndCheck();
}

TEST_F(MemoryAhead, ForThePixelBlockThatCannotBeHadLeavesThePressToMakeItsOwn)
{
#if defined(QUARRIN_TEST_ASAN)
    GTEST_SKIP() << "under AddressSanitizer the program's pixel blocks are the sanitizer's: none is made ahead";
#endif
    FailBlocksOfExactly(kScreenBytes + static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_FALSE(MakeMemoryAhead());
    EXPECT_TRUE(BlockFailureHappened()) << "the pixel block was not asked for";

    PressAndCheck();
}

}  // namespace
}  // namespace command_test
