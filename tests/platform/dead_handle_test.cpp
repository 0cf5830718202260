// Handles that outlive what they named: a destroyed window, a deleted device context or brush is
// never found again, however many new ones come and whatever memory they are given.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "win/gdi.h"
#include "win/window.h"
#include "one_xvfb_server.h"

#ifdef QUARRIN_TEST_ASAN
// Freed memory is given out again at once, as it is without the sanitizer: a handle that is only
// an address then comes back to life here too.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace {

testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new testing_x11::OneXvfbServer);

constexpr UINT kPing = WM_USER + 1;
int g_pings = 0;

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPing)
        ++g_pings;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(HWND parent, int id = 0)
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.lpszClassName = "QuarrinCountingWindow";
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        return RegisterClassA(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    const DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    return CreateWindowExA(0, "QuarrinCountingWindow", "counting", style, 10, 10, 100, 60, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

TEST(WindowLifetime, ADestroyedHandleNeverNamesAWindowAgain)
{
    HWND top = MakeWindow(nullptr);
    ASSERT_NE(top, nullptr);
    HWND dead = MakeWindow(top, 5);
    ASSERT_NE(dead, nullptr);
    ASSERT_TRUE(DestroyWindow(dead));

    // Many windows come and go, so that both the memory of the dead window's record and any
    // place the platform keeps windows in are used again.
    std::vector<HWND> kept;
    for (int i = 0; i < 300; ++i) {
        HWND fresh = MakeWindow(top, 5);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, dead);
        if (i % 3 == 0)
            kept.push_back(fresh);
        else
            EXPECT_TRUE(DestroyWindow(fresh));
        ASSERT_FALSE(IsWindow(dead)) << "after " << i + 1 << " new windows";
    }
    EXPECT_EQ(GetDlgCtrlID(dead), 0);
    EXPECT_EQ(GetWindowLongPtrA(dead, GWLP_ID), 0);
    EXPECT_FALSE(ShowWindow(dead, SW_HIDE));
    EXPECT_FALSE(DestroyWindow(dead));
    g_pings = 0;
    EXPECT_EQ(SendMessageA(dead, kPing, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(dead, kPing, 0, 0));
    EXPECT_EQ(g_pings, 0);  // no window heard it
    for (HWND window : kept)
        EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetDlgItem(top, 5), kept.front());
    EXPECT_TRUE(DestroyWindow(top));
}

TEST(GdiLifetime, DeletedContextsAndObjectsNeverComeBack)
{
    HDC deadDc = CreateCompatibleDC(nullptr);
    ASSERT_NE(deadDc, nullptr);
    ASSERT_TRUE(DeleteDC(deadDc));
    HBRUSH deadBrush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(deadBrush, nullptr);
    ASSERT_TRUE(DeleteObject(deadBrush));

    std::vector<HDC> dcs;
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 100; ++i) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(brush, nullptr);
        EXPECT_NE(dc, deadDc);
        EXPECT_NE(brush, deadBrush);
        dcs.push_back(dc);
        brushes.push_back(brush);
        if (i % 2 == 0) {
            EXPECT_TRUE(DeleteDC(dc));
            EXPECT_TRUE(DeleteObject(brush));
            dcs.pop_back();
            brushes.pop_back();
        }
    }
    EXPECT_FALSE(DeleteDC(deadDc));
    EXPECT_FALSE(DeleteObject(deadBrush));
    EXPECT_EQ(SelectObject(deadDc, brushes.front()), nullptr);
    EXPECT_EQ(SelectObject(dcs.front(), deadBrush), nullptr);
    for (HDC dc : dcs)
        EXPECT_TRUE(DeleteDC(dc));
    for (HBRUSH brush : brushes)
        EXPECT_TRUE(DeleteObject(brush));
}

}  // namespace
