// The framework's operator new and delete: every block is the program's to use whole, small and
// large alike, from any thread; a new large block has its pages made with it, and a large block
// freed comes back to the next request of about its size with its pages still there, which is the
// point of keeping it: touching them takes no page fault either time. (Under AddressSanitizer its
// own allocator stays, and these are skipped.)

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "address_sanitizer.h"

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void Touch(unsigned char* block, std::size_t bytes, unsigned char value)
{
    for (std::size_t i = 0; i < bytes; i += 4096)
        block[i] = value;
    block[bytes - 1] = value;
}

class FrameworkAllocator : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef QUARRIN_TEST_ASAN
        GTEST_SKIP() << "AddressSanitizer's operator new is in use";
#endif
    }
};

TEST_F(FrameworkAllocator, ALargeBlockFreedComesBackWithItsPagesInPlace)
{
    constexpr std::size_t kBytes = 8 << 20;  // a 1920 x 1080 picture and then some
    // The count sees faults: memory straight from the system takes one a page as it is touched.
    void* plain = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(plain, MAP_FAILED);
    madvise(plain, kBytes, MADV_NOHUGEPAGE);  // small pages, whatever the system's default
    const long beforePlain = MinorFaults();
    Touch(static_cast<unsigned char*>(plain), kBytes, 1);
    const long plainFaults = MinorFaults() - beforePlain;
    munmap(plain, kBytes);

    auto* first = new unsigned char[kBytes];
    const long beforeFirst = MinorFaults();
    Touch(first, kBytes, 1);
    const long firstFaults = MinorFaults() - beforeFirst;
    delete[] first;

    auto* again = new unsigned char[kBytes];
    const long beforeAgain = MinorFaults();
    Touch(again, kBytes, 2);
    const long againFaults = MinorFaults() - beforeAgain;
    delete[] again;

    EXPECT_GE(plainFaults, static_cast<long>(kBytes / 4096 / 2)) << "memory from the system faults in as touched";
    EXPECT_LE(firstFaults, 4) << "the new block took " << firstFaults
                              << " page faults: its pages were not made with it";
    EXPECT_LE(againFaults, 4) << "the block asked for again took " << againFaults << " page faults";
}

// Blocks of many sizes, live together, each filled with its own byte: no two overlap, each is
// aligned as new promises, and each keeps its bytes until it is freed, in any order.
TEST_F(FrameworkAllocator, BlocksOfEverySizeAreTheirOwnAndAligned)
{
    std::mt19937 random(11);
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 4095, 65519, 65520, 65536, 100000, 1 << 20, (3 << 20) + 5};
    struct Live {
        unsigned char* block;
        std::size_t bytes;
        unsigned char value;
    };
    std::vector<Live> live;
    int value = 0;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t bytes : sizes) {
            auto* block = static_cast<unsigned char*>(::operator new(bytes));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << bytes;
            const auto v = static_cast<unsigned char>(++value);
            std::memset(block, v, bytes);
            live.push_back({block, bytes, v});
        }
        std::shuffle(live.begin(), live.end(), random);
        // Free half, in random order, checking each first.
        while (live.size() > std::size(sizes) / 2) {
            const Live l = live.back();
            live.pop_back();
            for (std::size_t i = 0; i < l.bytes; ++i)
                ASSERT_EQ(l.block[i], l.value) << "a block of " << l.bytes << " bytes changed at " << i;
            ::operator delete(l.block);
        }
    }
    for (const Live& l : live) {
        for (std::size_t i = 0; i < l.bytes; ++i)
            ASSERT_EQ(l.block[i], l.value) << "a block of " << l.bytes << " bytes changed at " << i;
        ::operator delete(l.block);
    }
}

TEST_F(FrameworkAllocator, ThreadsTakeAndGiveBackLargeBlocksTogether)
{
    constexpr int kThreads = 4, kRounds = 200;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t bytes = (std::size_t{1} << 18) + static_cast<std::size_t>(t) * 4096;
                std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]);
                const auto v = static_cast<unsigned char>(t * 31 + round);
                std::memset(block.get(), v, bytes);
                std::this_thread::yield();
                for (std::size_t i = 0; i < bytes; i += 1024)
                    wrong[static_cast<std::size_t>(t)] += block[i] != v ? 1 : 0;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t << " found another's bytes in its block";
}

}  // namespace
