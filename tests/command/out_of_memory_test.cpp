// Memory that runs out while the screen is copied. Without shared memory the pixels come down the
// connection, and a read's reply must be held whole: a block read in one request needs another
// block's worth of memory (twice over), and a connection that cannot hold a reply is dropped. The
// platform reads in strips of a bounded size and asks for the memory before it sends, so a press
// under an address-space limit that leaves room for the image and the bitmap but not for another
// block still blends, and a copy with no room even for a strip fails with FALSE and leaves the
// program running. Each case runs in a child process under its limit (setrlimit), on a server
// started without MIT-SHM.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "afx/wnd.h"
#include "overlay_test_command.h"
#include "run_in_child.h"
#include "scratch_directory.h"
#include "tga_file.h"
#include "memory_bitmap.h"
#include "win/gdi.h"
#include "win/window.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr std::size_t kImageBytes = std::size_t{kWidth} * kHeight * 4;

std::uint32_t ImagePixel(int x, int y)
{
    // Opaque, every channel at least 1: the screen then shows each channel one below.
    return 0xFF000000u | static_cast<std::uint32_t>(1 + (x * 3) % 250) | (1u + (y * 7) % 250) << 8 |
           (1u + ((x + y) % 250)) << 16;
}

long VmSizeBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::atol(line.c_str() + 7) * 1024;
    return -1;
}

// The address space now and room for bytes more. Blocks the size of a strip come from fresh
// mappings first, and the heap's free memory goes back, so that no earlier free leaves room inside
// the limit that it does not count.
bool LimitTo(std::size_t moreBytes)
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    malloc_trim(0);
    const long now = VmSizeBytes();
    if (now < 0)
        return false;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(now) + moreBytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// body's result as the child's exit status; -1 when it did not exit normally, -2 when it had not
// ended after 30 s (a message box nobody dismisses, say) and was killed.
int InChild(const std::function<int()>& body)
{
    return RunInChild(body, std::chrono::seconds(30));
}

class OutOfMemory : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        testing_x11::ServerOptions options;
        options.sharedMemory = false;
        s_server = testing_x11::XvfbServer::Start(options, why).release();
        ASSERT_NE(s_server, nullptr) << why;
        s_folder = new ScratchDirectory("quarrin-out-of-memory");
        ASSERT_TRUE(s_folder->Ok());
        // Written by a child: blocks of this size freed here would be kept for reuse, and the
        // children below would find room for their pixel block and bitmap that no limit counts.
        const int written = InChild([] {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
            for (int row = 0; row < kHeight; ++row)  // the first file row is the bottom of the picture
                for (int x = 0; x < kWidth; ++x)
                    pixels[static_cast<std::size_t>(row) * kWidth + x] = ImagePixel(x, kHeight - 1 - row);
            return testing_tga::WriteFile("test.tga", testing_tga::Tga32Bytes(2, kWidth, kHeight, pixels)) ? 0 : 1;
        });
        ASSERT_EQ(written, 0) << "cannot write test.tga";
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
        delete s_server;
    }
    void SetUp() override
    {
#ifdef QUARRIN_TEST_ASAN
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here leaves";
#endif
    }
    static testing_x11::XvfbServer* s_server;
    static ScratchDirectory* s_folder;
};
testing_x11::XvfbServer* OutOfMemory::s_server = nullptr;
ScratchDirectory* OutOfMemory::s_folder = nullptr;

TEST_F(OutOfMemory, APressWithRoomForTheImageAndTheBitmapOnlyStillBlends)
{
    testing_x11::Probe probe;
    probe.FillRoot([](int x, int y) { return static_cast<std::uint32_t>((x ^ y) & 0xFF) * 0x010101u; });
    const int status = InChild([] {
        GetSystemMetrics(SM_CXSCREEN);  // the connection and what it keeps are there before the limit
        CWnd owner;
        TgaHeader header{};
        // The pixel block and the bitmap, and three quarters of a block more: a reply of the
        // whole block would need two.
        if (!LimitTo(2 * kImageBytes + kImageBytes * 3 / 4))
            return 2;
        RunOverlayTestCommand(owner, header);
        return 0;
    });
    ASSERT_EQ(status, 0) << "the press did not end normally (1: the platform lost the connection; -2: it hung, in a "
                            "message box perhaps)";
    const testing_x11::Block shown = probe.ReadScreen(100, 100, kWidth, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t expected = (ImagePixel(x, y) & 0x00FFFFFFu) - 0x010101u;
            if (shown.At(x, y) != expected && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at (" << x << ", " << y << ")" << std::hex << ": 0x"
                              << shown.At(x, y) << ", expected 0x" << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(OutOfMemory, ACopyWithNoRoomForAStripFailsAndTheProgramGoesOn)
{
    const int status = InChild([] {
        GetSystemMetrics(SM_CXSCREEN);
        // The bitmap is made before the limit: only the copy is to be starved.
        testing_gdi::MemoryBitmap memory(kWidth, kHeight);
        HDC screen = GetDC(nullptr);
        if (!memory.Ok() || screen == nullptr)
            return 2;
        rlimit before{};
        getrlimit(RLIMIT_AS, &before);
        if (!LimitTo(32 * 1024))
            return 3;
        const BOOL starved = BitBlt(memory.dc, 0, 0, kWidth, kHeight, screen, 100, 100, SRCCOPY);
        if (setrlimit(RLIMIT_AS, &before) != 0)
            return 4;
        if (starved)
            return 5;  // it should have had no room
        // Still connected: the same copy works once there is room.
        const BOOL copied = BitBlt(memory.dc, 0, 0, kWidth, kHeight, screen, 100, 100, SRCCOPY);
        ReleaseDC(nullptr, screen);
        return copied ? 0 : 6;
    });
    EXPECT_EQ(status, 0) << "2: no bitmap; 3: no limit; 4: the limit stayed; 5: the starved copy succeeded; "
                            "6: the copy after it failed; 1 or -1: the program ended";
}

}  // namespace
