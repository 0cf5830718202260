// DIB sections, memory device contexts and blits between bitmaps.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "memory_bitmap.h"
#include "win/gdi.h"
#include "win/window.h"
#include "xvfb_server.h"

namespace {

// The tests here make DIB sections and memory contexts, blit between them and compare pixels read
// straight from the bitmaps' memory. One X server is started before the first test and shared by
// them all, so each test has to release what it makes.
class Gdi : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        // The suite owns the server through a plain static pointer, so release() hands it over and
        // TearDownTestSuite deletes it. A failed start leaves null, which the assertion reports
        // with the reason.
        s_server = testing_x11::XvfbServer::Start({}, why).release();
        ASSERT_NE(s_server, nullptr) << why;
        GetSystemMetrics(SM_CXSCREEN);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static testing_x11::XvfbServer* s_server;
};
testing_x11::XvfbServer* Gdi::s_server = nullptr;

using testing_gdi::MemoryBitmap;

TEST_F(Gdi, ADibSectionIsBottomUpZeroedAndRefusedWhenItCannotBe)
{
    void* bits = nullptr;
    const BITMAPINFO info = testing_gdi::DibInfo(3, 2);
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    // Three by two pixels of 32 bits are six words, with no padding between rows. They are read
    // before DeleteObject, after which bits may no longer be used.
    EXPECT_EQ(std::vector<std::uint32_t>(static_cast<std::uint32_t*>(bits), static_cast<std::uint32_t*>(bits) + 6),
              std::vector<std::uint32_t>(6, 0));
    EXPECT_TRUE(DeleteObject(bitmap));

    struct Refused {
        const char* what;
        BITMAPINFO info;
    };
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic, so a size check done in
    // 32 bits would let it pass. 8192 x 8193 is refused for a single row too many.
    const Refused refused[] = {
        {"24 bits", testing_gdi::DibInfo(4, 4, 24)},
        {"compressed", testing_gdi::DibInfo(4, 4, 32, 1)},
        {"no width", testing_gdi::DibInfo(0, 4)},
        {"no height", testing_gdi::DibInfo(4, 0)},
        {"negative width", testing_gdi::DibInfo(-4, 4)},
        {"over the limit", testing_gdi::DibInfo(65536, 65536)},
        {"the limit and one row", testing_gdi::DibInfo(8192, 8193)},
    };
    for (const Refused& r : refused) {
        // Starts out non-null, so that the null found below must have been written by the refusing
        // call.
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &r.info, DIB_RGB_COLORS, &none, nullptr, 0), nullptr) << r.what;
        EXPECT_EQ(none, nullptr) << r.what;
    }
}

TEST_F(Gdi, ABitmapGoesIntoOneContextAtATimeAndIsNotDeletedWhileThere)
{
    MemoryBitmap held(2, 2);
    ASSERT_NE(held.previous, nullptr);  // the context's own 1 x 1 bitmap comes back
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, held.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(held.bitmap));
    EXPECT_EQ(SelectObject(held.dc, held.previous), held.bitmap);
    EXPECT_NE(SelectObject(other, held.bitmap), nullptr);  // free again, so another may take it
    // held.previous is still selected into held.dc here, yet the second context takes it too: the
    // default bitmap is not bound to one context as held.bitmap is.
    EXPECT_EQ(SelectObject(other, held.previous), held.bitmap);
    SelectObject(held.dc, held.bitmap);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(other));  // gone
}

// Copies between bitmaps keep the picture's orientation, clip to both, and may overlap.
TEST_F(Gdi, BlitsBetweenBitmapsClipAndOverlap)
{
    constexpr int kSide = 6;
    MemoryBitmap a(kSide, kSide), b(kSide, kSide);
    const auto reset = [&] {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Each pixel of a names its own place, row in the high byte and column in the low:
                // (3, 2) holds 0x203. The largest is 0x505, so none can be mistaken for b's fill.
                a.At(x, y) = static_cast<std::uint32_t>(0x100 * y + x);
                b.At(x, y) = 0xFFFFFFFFu;
            }
    };
    struct Case {
        const char* what;
        bool within;  // inside a itself, or from a to b
        int x, y, width, height, srcX, srcY;
    };
    // The two overlapping cases need opposite row orders. Moving rows 0-2 down to 2-4 from the top
    // would overwrite row 2 before it is read; moving rows 2-4 up to 0-2 from the bottom would do
    // the same.
    const Case cases[] = {
        {"whole", false, 0, 0, kSide, kSide, 0, 0},
        {"into the middle", false, 2, 1, 3, 2, 0, 0},
        {"from past the source's edges", false, 0, 0, 4, 4, 4, 4},
        {"to past the destination's edges", false, -2, 3, 5, 5, 0, 0},
        {"down and right within one", true, 1, 2, 4, 3, 0, 0},
        {"up and left within one", true, 0, 0, 4, 3, 1, 2},
    };
    for (const Case& c : cases) {
        reset();
        MemoryBitmap& target = c.within ? a : b;
        // Worked out before the blit, while the target still holds its old pixels, and from
        // coordinates alone, so an overlapping copy cannot spoil the expectation.
        std::vector<std::uint32_t> expected(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The source pixel that lands on (x, y). With the destination at (-2, 3) and the
                // source at (0, 0), pixel (0, 3) comes from (2, 0) and expects 0x002.
                const int sx = x - c.x + c.srcX, sy = y - c.y + c.srcY;
                const bool copied = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height && sx >= 0 &&
                                    sx < kSide && sy >= 0 && sy < kSide;
                expected[static_cast<std::size_t>(y * kSide + x)] =
                    copied ? static_cast<std::uint32_t>(0x100 * sy + sx) : target.At(x, y);
            }
        ASSERT_TRUE(BitBlt(target.dc, c.x, c.y, c.width, c.height, a.dc, c.srcX, c.srcY, SRCCOPY)) << c.what;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                EXPECT_EQ(target.At(x, y), expected[static_cast<std::size_t>(y * kSide + x)])
                    << c.what << " at (" << x << ", " << y << ")";
    }
    EXPECT_FALSE(BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, 0x00EE0086));  // only SRCCOPY
}

}  // namespace
