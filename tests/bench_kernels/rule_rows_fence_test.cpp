// A destination pixel whose source alpha is 0 is neither read nor written: each row of the rule
// blends rows whose alpha-0 pixels lie on pages that cannot be read or written, beside pixels of
// other alphas on pages that can, so that any access to one, even a wide load or store of which
// it is a part, stops the process. The page boundary falls at every place within the groups of
// pixels a row works on, before and after the pixels to blend.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "blend_rule.h"
#include "rule_rows.h"
#include "run_in_child.h"

namespace {

// One row layout: width pixels a row, of which the first `split` lie on one page and the rest on
// the next. The alpha-0 pixels are on the guarded page: after the split when guardFirst is false,
// before it when it is true.
struct Case {
    int width, split;
    bool guardFirst;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (bool guardFirst : {false, true}) {
        for (int width = 1; width <= 40; ++width)
            for (int split = 0; split <= width; ++split)
                cases.push_back({width, split, guardFirst});
        for (int width : {63, 64, 65, 71, 72, 73, 127, 128, 129, 136})
            for (int split : {0, 1, 4, 7, 8, 9, 31, 32, 33, 63, 64, 65, width - 1, width})
                if (split <= width)
                    cases.push_back({width, split, guardFirst});
    }
    return cases;
}

constexpr int kRows = 3;

// Shared with the child that blends, so that what it found outlives it.
struct Report {
    volatile int caseIndex;
    volatile std::uintptr_t faultAddress;
    char mismatch[512];
};
Report* g_report = nullptr;

void OnFault(int, siginfo_t* info, void*)
{
    g_report->faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    _exit(2);
}

// The destination: two pages a row, every second page guarded. Row y of a case starts so that its
// split falls on the boundary between page 2y + 1 and page 2y + 2 when the guard comes first,
// between page 2y and page 2y + 1 when it comes after.
class FencedBlock {
public:
    FencedBlock() : m_page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        m_bytes = m_page * (2 * kRows + 2);
        void* at = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
    }
    ~FencedBlock()
    {
        if (m_base != nullptr)
            munmap(m_base, m_bytes);
    }
    FencedBlock(const FencedBlock&) = delete;
    FencedBlock& operator=(const FencedBlock&) = delete;

    bool Mapped() const { return m_base != nullptr; }
    bool Guard()
    {
        for (int p = 1; p < 2 * kRows + 2; p += 2)
            if (mprotect(m_base + m_page * static_cast<std::size_t>(p), m_page, PROT_NONE) != 0)
                return false;
        return true;
    }
    int RowPixels() const { return static_cast<int>(2 * m_page / 4); }
    Pixel32* Start(const Case& c) const
    {
        const std::size_t boundary = c.guardFirst ? 2 * m_page : m_page;
        return reinterpret_cast<Pixel32*>(m_base + boundary - 4 * static_cast<std::size_t>(c.split));
    }
    bool Guarded(const Case& c, int x) const { return (x < c.split) == c.guardFirst; }

private:
    std::size_t m_page;
    std::size_t m_bytes = 0;
    std::uint8_t* m_base = nullptr;
};

std::uint32_t SourcePixel(const Case& c, const FencedBlock& block, int x, int y)
{
    const unsigned i = static_cast<unsigned>(y * c.width + x);
    const unsigned alpha = block.Guarded(c, x) ? 0u : i % 3 == 0 ? 255u : 1 + (i * 53) % 254;
    return ((i * 37) & 0xFF) | (((i * 11 + 5) & 0xFF) << 8) | (((i * 3) & 0xFF) << 16) | (alpha << 24);
}

// Blends every case in the child; 0 when every pixel that may change came out as the rule says,
// 1 (with the first mismatch in the report) when one did not. A touch of a guarded page ends the
// child from the fault handler.
int BlendEveryCase(const BlendKernel& row, FencedBlock& block, const std::vector<Case>& cases)
{
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
    if (!block.Guard())
        return 3;
    const int pitch = block.RowPixels();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        g_report->caseIndex = static_cast<int>(n);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(c.width * kRows));
        std::vector<std::uint32_t> before(source.size());
        Pixel32* start = block.Start(c);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * c.width + x);
                source[i] = SourcePixel(c, block, x, y);
                before[i] = static_cast<std::uint32_t>(0x5A000000u | (i * 0x010203u & 0xFFFFFFu));
                if (!block.Guarded(c, x))
                    start[y * pitch + x] = before[i];
            }
        row.blend(pitch, kRows, c.width, kRows, start, reinterpret_cast<const std::uint8_t*>(source.data()));
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (block.Guarded(c, x))
                    continue;
                const std::size_t i = static_cast<std::size_t>(y * c.width + x);
                const std::uint32_t expected = ExpectedBlendPixel(source[i], before[i]);
                if (start[y * pitch + x] != expected) {
                    std::snprintf(g_report->mismatch, sizeof g_report->mismatch,
                                  "pixel (%d, %d): source 0x%08x over 0x%08x gave 0x%08x, expected 0x%08x", x, y,
                                  source[i], before[i], start[y * pitch + x], expected);
                    return 1;
                }
            }
    }
    return 0;
}

class RuleRowFenced : public testing::TestWithParam<const BlendKernel*> {
protected:
    void SetUp() override { SKIP_UNLESS_RUNNABLE(GetParam()); }
};

TEST_P(RuleRowFenced, NeverTouchesADestinationPixelWhoseSourceAlphaIsZero)
{
    void* shared = mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    g_report = new (shared) Report{};
    g_report->caseIndex = -1;
    FencedBlock block;
    ASSERT_TRUE(block.Mapped());
    const std::vector<Case> cases = Cases();
    const BlendKernel& row = *GetParam();

    const int status = RunInChild([&] { return BlendEveryCase(row, block, cases); }, std::chrono::seconds(120));

    const int index = g_report->caseIndex;
    testing::Message where;
    if (index >= 0 && index < static_cast<int>(cases.size())) {
        const Case& c = cases[static_cast<std::size_t>(index)];
        where << "rows " << c.width << " pixels wide, " << c.split
              << " of them before the page boundary, the alpha-0 ones " << (c.guardFirst ? "before" : "after") << " it";
        if (status == 2) {
            const auto offset =
                static_cast<std::ptrdiff_t>(g_report->faultAddress) - reinterpret_cast<std::ptrdiff_t>(block.Start(c));
            const std::ptrdiff_t pitch = 4 * block.RowPixels();
            where << "; touched the guarded byte at row " << offset / pitch << ", pixel " << (offset % pitch) / 4;
        }
    }
    EXPECT_NE(status, 2) << row.name << " read or wrote a destination pixel whose source alpha is 0: " << where;
    EXPECT_NE(status, 1) << row.name << " blended wrongly beside the guarded pages: " << where << ": "
                         << g_report->mismatch;
    EXPECT_NE(status, 3) << "could not guard the pages";
    EXPECT_NE(status, -2) << row.name << " did not finish within two minutes";
    EXPECT_EQ(status, 0) << row.name << ": the child ended with " << status << "; " << where;
    g_report = nullptr;
    munmap(shared, sizeof(Report));
}

INSTANTIATE_TEST_SUITE_P(BenchKernels, RuleRowFenced, testing::ValuesIn(RuleRows()), RowTestName);

}  // namespace
