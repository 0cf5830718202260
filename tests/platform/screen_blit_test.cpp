// Blits between the screen and DIB sections large enough to take the fast path: with shared
// memory the bitmap is a pixmap of the server's and rows are copied inside it; without (this file
// built again with QUARRIN_TEST_WITHOUT_SHM, on a server started without MIT-SHM) the screen is
// read in strips and drawn from the rows. Each way, every pixel must land where the picture says,
// bottom-up and top-down, for blocks clipped at the screen's edges, and for a bitmap that reuses
// the memory of one of another shape.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_bitmap.h"
#include "win/gdi.h"
#include "win/window.h"
#include "x11/drawing/x11_shared_image.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

#if defined(QUARRIN_TEST_WITHOUT_SHM)
constexpr bool kSharedMemory = false;
#else
constexpr bool kSharedMemory = true;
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

class ScreenBlit : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        testing_x11::ServerOptions options;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        options.sharedMemory = kSharedMemory;
        s_server = testing_x11::XvfbServer::Start(options, why).release();
        ASSERT_NE(s_server, nullptr) << why;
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
}

}  // namespace
