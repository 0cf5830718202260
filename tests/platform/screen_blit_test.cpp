// Blits between the screen and DIB sections large enough to take the fast path: with shared
// memory the bitmap is a pixmap of the server's and rows are copied inside it; without (this file
// built again with QUARRIN_TEST_WITHOUT_SHM, on a server started without MIT-SHM) the screen is
// read in strips and drawn from the rows. Built a third time with QUARRIN_TEST_SHM_REFUSED, the
// platform reaches a server that has MIT-SHM over TCP, as a client through ssh's forwarding does:
// the server refuses the attach, which the first blit learns with its own answer and does again
// without, and no blit after tries. Each way, every pixel must land where the picture says,
// bottom-up and top-down, for blocks clipped at the screen's edges, and for a bitmap that reuses
// the memory of one of another shape. Memory made ahead for a bitmap the size of the screen is a
// segment whose pages both sides have made, which the first such bitmap takes; one the server
// refuses is gone by the end of the first blit, which reads without it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory_bitmap.h"
#include "shared_segments.h"
#include "win/gdi.h"
#include "win/window.h"
#include "winapi/gdi/memory_ahead.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/drawing/x11_shared_image.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

#if defined(QUARRIN_TEST_WITHOUT_SHM)
constexpr bool kSharedMemory = false;
#else
constexpr bool kSharedMemory = true;
#endif
#if defined(QUARRIN_TEST_SHM_REFUSED)
constexpr bool kOverTcp = true;
#else
constexpr bool kOverTcp = false;
#endif

constexpr int kScreenWidth = 640, kScreenHeight = 480;

std::uint32_t ScreenPattern(int x, int y)
{
    return static_cast<std::uint32_t>(((x * 7) & 0xFF) | (((y * 5) & 0xFF) << 8) | (((x + y) & 0xFF) << 16));
}

std::uint32_t BitmapPattern(int x, int y)
{
    return static_cast<std::uint32_t>(((y * 3 + 11) & 0xFF) | (((x * 13) & 0xFF) << 8) | (((x ^ y) & 0xFF) << 16));
}

constexpr std::uint32_t kUntouched = 0x00C0FFEEu;

// The bytes of the segment that process pid has pages for where it has the segment attached: a
// System V segment's mapping names its id as the inode.
std::size_t ResidentIn(pid_t pid, const std::string& segment)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/smaps");
    std::size_t resident = 0;
    bool inSegment = false;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string first, perms, offset, device, inode, path;
        fields >> first >> perms >> offset >> device >> inode >> path;
        if (first.find('-') != std::string::npos && !perms.empty() && perms.size() == 4)
            inSegment = path.rfind("/SYSV", 0) == 0 && inode == segment;
        else if (inSegment && first == "Rss:")
            resident += std::strtoull(perms.c_str(), nullptr, 10) * 1024;
    }
    return resident;
}

std::vector<testing_support::SharedSegmentRow> MadeSince(const std::vector<testing_support::SharedSegmentRow>& before)
{
    std::vector<testing_support::SharedSegmentRow> made;
    for (const testing_support::SharedSegmentRow& row : testing_support::SharedSegmentsMadeBy(getpid()))
        if (std::none_of(before.begin(), before.end(), [&](const auto& old) { return old.id == row.id; }))
            made.push_back(row);
    return made;
}

class ScreenBlit : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        testing_x11::ServerOptions options;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        options.sharedMemory = kSharedMemory;
        options.listenTcp = kOverTcp;
        s_server = testing_x11::XvfbServer::Start(options, why).release();
        ASSERT_NE(s_server, nullptr) << why;
        if (kOverTcp) {
            const std::string& name = s_server->DisplayName();
            setenv("DISPLAY", ("127.0.0.1" + name.substr(name.find(':'))).c_str(), 1);
        }
        GetSystemMetrics(SM_CXSCREEN);
        s_probe = new testing_x11::Probe;
        s_probe->FillRoot(ScreenPattern);
    }
    static void TearDownTestSuite()
    {
        delete s_probe;
        delete s_server;
    }
    static testing_x11::XvfbServer* s_server;
    static testing_x11::Probe* s_probe;
};
testing_x11::XvfbServer* ScreenBlit::s_server = nullptr;
testing_x11::Probe* ScreenBlit::s_probe = nullptr;

// Fills the bitmap with the pattern, or with kUntouched where there is none.
void Fill(testing_gdi::MemoryBitmap& bitmap, std::uint32_t (*pattern)(int, int))
{
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            bitmap.At(x, y) = pattern ? pattern(x, y) : kUntouched;
}

struct Case {
    const char* what;
    int width, height;  // of the bitmap; height < 0 is top-down
    int x, y, w, h;     // the blit's block in the bitmap
    int screenX, screenY;
};

const Case kCases[] = {
    {"whole, bottom-up", 300, 241, 0, 0, 300, 241, 100, 100},
    {"whole, top-down", 300, -241, 0, 0, 300, 241, 100, 100},
    {"a part of it", 300, 241, 17, 9, 150, 200, 40, 60},
    {"past the right and bottom edges", 300, 241, 0, 0, 300, 241, kScreenWidth - 120, kScreenHeight - 70},
    {"past the left and top edges, top-down", 300, -241, 0, 0, 300, 241, -50, -30},
    {"another shape in reused memory", 320, 230, 5, 3, 300, 220, 200, 150},
};

// CI may take MIT-SHM from every server (QUARRIN_TEST_XVFB_NO_SHM): the server says what it has.
TEST_F(ScreenBlit, TakesTheFastPathThisServerAllows)
{
    int opcode = 0, event = 0, error = 0;
    const bool serverShares = XQueryExtension(s_probe->Connection(), "MIT-SHM", &opcode, &event, &error) == True;
    if (!kSharedMemory) {
        EXPECT_FALSE(serverShares) << "the server was started with MIT-SHM";
    }
    if (kOverTcp) {
        // Which nobody can tell before the first attach: after a blit through shared memory, the
        // refusal is known and kept.
        const unsigned long strays = x11::StrayErrorCount();
        EXPECT_EQ(x11::SharedMemoryUsable(), serverShares) << "the attach is not tried where it may work";
        HDC screen = GetDC(nullptr);
        testing_gdi::MemoryBitmap bitmap(300, 241);
        ASSERT_TRUE(bitmap.Ok());
        EXPECT_TRUE(BitBlt(bitmap.dc, 0, 0, 300, 241, screen, 0, 0, SRCCOPY));
        ReleaseDC(nullptr, screen);
        EXPECT_FALSE(x11::SharedMemoryUsable()) << "the refused attach is tried again";
        EXPECT_EQ(x11::StrayErrorCount(), strays) << "the refusal left errors nobody took";
        return;
    }
    EXPECT_EQ(x11::SharedPixmapsUsable(), serverShares);
}

TEST_F(ScreenBlit, ReadsEveryPixelWhereThePictureSays)
{
    HDC screen = GetDC(nullptr);
    for (const Case& c : kCases) {
        testing_gdi::MemoryBitmap bitmap(c.width, c.height);
        ASSERT_NE(bitmap.bitmap, nullptr) << c.what;
        Fill(bitmap, nullptr);
        ASSERT_TRUE(BitBlt(bitmap.dc, c.x, c.y, c.w, c.h, screen, c.screenX, c.screenY, SRCCOPY)) << c.what;
        int wrong = 0;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                const int sx = c.screenX + x - c.x, sy = c.screenY + y - c.y;
                const bool copied = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && sx >= 0 &&
                                    sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
                const std::uint32_t expected = copied ? ScreenPattern(sx, sy) : kUntouched;
                const std::uint32_t got = copied ? bitmap.At(x, y) & 0x00FFFFFFu : bitmap.At(x, y);
                if (got != expected && wrong++ == 0)
                    ADD_FAILURE() << c.what << ": first wrong pixel at (" << x << ", " << y << ")" << std::hex << ": 0x"
                                  << got << ", expected 0x" << expected;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(x11::StrayErrorCount(), 0u) << "a blit left errors nobody took";
}

TEST_F(ScreenBlit, DrawsEveryPixelWhereThePictureSaysAndKeepsTheBitmap)
{
    HDC screen = GetDC(nullptr);
    for (const Case& c : kCases) {
        s_probe->FillRoot(ScreenPattern);
        testing_gdi::MemoryBitmap bitmap(c.width, c.height);
        ASSERT_NE(bitmap.bitmap, nullptr) << c.what;
        Fill(bitmap, BitmapPattern);
        ASSERT_TRUE(BitBlt(screen, c.screenX, c.screenY, c.w, c.h, bitmap.dc, c.x, c.y, SRCCOPY)) << c.what;
        const testing_x11::Block shown = s_probe->ReadScreen(0, 0, kScreenWidth, kScreenHeight);
        int wrong = 0;
        for (int sy = 0; sy < kScreenHeight; ++sy)
            for (int sx = 0; sx < kScreenWidth; ++sx) {
                const int x = sx - c.screenX + c.x, y = sy - c.screenY + c.y;
                const bool drawn = sx >= c.screenX && sx < c.screenX + c.w && sy >= c.screenY && sy < c.screenY + c.h &&
                                   x >= 0 && x < bitmap.width && y >= 0 && y < bitmap.height;
                const std::uint32_t expected = drawn ? BitmapPattern(x, y) : ScreenPattern(sx, sy);
                if (shown.At(sx, sy) != expected && wrong++ == 0)
                    ADD_FAILURE() << c.what << ": first wrong screen pixel at (" << sx << ", " << sy << ")" << std::hex
                                  << ": 0x" << shown.At(sx, sy) << ", expected 0x" << expected;
            }
        EXPECT_EQ(wrong, 0) << c.what;
        int changed = 0;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                changed += bitmap.At(x, y) != BitmapPattern(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << c.what << ": drawing changed the bitmap";
    }
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(x11::StrayErrorCount(), 0u) << "a blit left errors nobody took";
}

// Where the server shares memory, the memory made ahead is a segment of the screen's size whose
// pages are made on both sides, and a first bitmap of that size takes it: the blit makes none of
// its own. Where it does not, none is made; where it refuses (over TCP), the refused segment is
// gone once the blit has read the screen without it, and its errors are nobody's.
TEST_F(ScreenBlit, MemoryMadeAheadServesTheFirstBitmapTheSizeOfTheScreen)
{
    int opcode = 0, event = 0, error = 0;
    const bool serverShares = XQueryExtension(s_probe->Connection(), "MIT-SHM", &opcode, &event, &error) == True;
    const bool shares = serverShares && !kOverTcp;
    s_probe->FillRoot(ScreenPattern);
    const std::vector<testing_support::SharedSegmentRow> before = testing_support::SharedSegmentsMadeBy(getpid());
    const unsigned long strays = x11::StrayErrorCount();
    constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight * 4;

    EXPECT_TRUE(MakeMemoryAhead());
    x11::SyncUnlessDone(x11::Open().display);  // the server has done what it was sent
    const std::vector<testing_support::SharedSegmentRow> ahead = MadeSince(before);
    if (shares) {
        ASSERT_EQ(ahead.size(), 1u) << "no segment, or more than one, made ahead";
        EXPECT_EQ(ahead[0].bytes, kScreenBytes);
        EXPECT_EQ(ahead[0].attached, 2) << "the server has not attached the segment";
        EXPECT_EQ(ahead[0].resident, kScreenBytes) << "the segment's pages were not made";
        EXPECT_EQ(ResidentIn(getpid(), ahead[0].id), kScreenBytes) << "our side's pages were not made";
        EXPECT_EQ(ResidentIn(s_server->ServerPid(), ahead[0].id), kScreenBytes)
            << "the server's side's pages were not made";
    } else if (!kOverTcp) {
        EXPECT_TRUE(ahead.empty()) << "a segment made for a server that shares no memory";
    }
    if (!kOverTcp) {
        EXPECT_TRUE(MakeMemoryAhead());
        EXPECT_EQ(MadeSince(before).size(), ahead.size()) << "memory made ahead twice";
    }

    HDC screen = GetDC(nullptr);
    {
        testing_gdi::MemoryBitmap bitmap(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(bitmap.Ok());
        Fill(bitmap, nullptr);
        ASSERT_TRUE(BitBlt(bitmap.dc, 0, 0, kScreenWidth, kScreenHeight, screen, 0, 0, SRCCOPY));
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if ((bitmap.At(x, y) & 0x00FFFFFFu) != ScreenPattern(x, y) && wrong++ == 0) {
                    ADD_FAILURE() << "first wrong pixel at (" << x << ", " << y << ")" << std::hex << ": 0x"
                                  << bitmap.At(x, y) << ", expected 0x" << ScreenPattern(x, y);
                }
        EXPECT_EQ(wrong, 0);
        const std::vector<testing_support::SharedSegmentRow> after = MadeSince(before);
        if (shares) {
            ASSERT_EQ(after.size(), 1u) << "the bitmap made a segment of its own";
            EXPECT_EQ(after[0].id, ahead[0].id);
        } else {
            EXPECT_TRUE(after.empty()) << "a segment the server cannot use is still there";
        }
    }
    ReleaseDC(nullptr, screen);
    if (kOverTcp) {
        EXPECT_FALSE(x11::SharedMemoryUsable()) << "the refused attach is tried again";
    }
    EXPECT_EQ(x11::StrayErrorCount(), strays) << "memory made ahead left errors nobody took";
}

}  // namespace
