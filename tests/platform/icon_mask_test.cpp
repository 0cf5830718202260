// An icon drawn on a window is its colour picture clipped by its mask, two pixmaps made the first
// time it is drawn. Where either cannot be made, the draw fails and neither is kept, so that a
// later draw makes both again instead of drawing the picture unclipped (its transparent parts an
// opaque box). The failures are stand-ins: this binary is linked with --wrap for the platform's
// XCreatePixmap and XCreateBitmapFromData, which fail here on demand as the server or Xlib would.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "icon_pictures.h"
#include "one_xvfb_server.h"
#include "platform_pump.h"
#include "run_in_child.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/resources.h"
#include "win/window.h"
#include "winapi/windows/window_record.h"
#include "x11/connection/x11_error_trap.h"
#include "x11_probe.h"

namespace {

// How a pixmap is refused: Xlib gives no pixmap (its GC for the bitmap could not be made), or it
// gives one that the server refuses (out of memory: the error comes later, the id names nothing).
enum class Refusal { Made, NoPixmap, ServerRefuses };

Refusal g_colourRefusal = Refusal::Made;
Refusal g_maskRefusal = Refusal::Made;

}  // namespace

extern "C" Pixmap __real_XCreatePixmap(Display* display, Drawable drawable, unsigned width, unsigned height,
                                       unsigned depth);
extern "C" Pixmap __real_XCreateBitmapFromData(Display* display, Drawable drawable, const char* data, unsigned width,
                                               unsigned height);

namespace {

// The server's refusal as the program meets it: a pixmap id whose creation failed (a depth the
// screen does not have is BadValue, as running out of memory is BadAlloc).
Pixmap Refused(Display* display, Drawable drawable, unsigned width, unsigned height)
{
    return __real_XCreatePixmap(display, drawable, width, height, 7);
}

}  // namespace

extern "C" Pixmap __wrap_XCreatePixmap(Display* display, Drawable drawable, unsigned width, unsigned height,
                                       unsigned depth)
{
    // Only the colour picture of an icon: the platform makes pixmaps of other depths elsewhere.
    if (depth != 1 && g_colourRefusal != Refusal::Made)
        return g_colourRefusal == Refusal::NoPixmap ? 0 : Refused(display, drawable, width, height);
    return __real_XCreatePixmap(display, drawable, width, height, depth);
}

extern "C" Pixmap __wrap_XCreateBitmapFromData(Display* display, Drawable drawable, const char* data, unsigned width,
                                               unsigned height)
{
    if (g_maskRefusal != Refusal::Made)
        return g_maskRefusal == Refusal::NoPixmap ? 0 : Refused(display, drawable, width, height);
    return __real_XCreateBitmapFromData(display, drawable, data, width, height);
}

namespace {

testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new testing_x11::OneXvfbServer);

constexpr std::uint32_t kBackground = 0x00336699;  // the window's colour under the icon

struct RefusalCase {
    const char* name;
    Refusal colour;
    Refusal mask;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

const RefusalCase kCases[] = {
    {"MaskNotMade", Refusal::Made, Refusal::NoPixmap},
    {"MaskRefusedByTheServer", Refusal::Made, Refusal::ServerRefuses},
    {"ColourNotMade", Refusal::NoPixmap, Refusal::Made},
    {"ColourRefusedByTheServer", Refusal::ServerRefuses, Refusal::Made},
};

// What the child found, as its exit status.
enum Outcome : int {
    kAsExpected = 0,
    kSetUpFailed,
    kRefusedDrawSaidYes,
    kStrayError,
    kNotMadeAgain,
    kDrawnUnclipped,
};

// One case in a process of its own, the platform's connection made there: an icon loaded from the
// resources is shared for the program's life, its pixmaps with it, so each case needs a fresh one.
int RunCase(const RefusalCase& c, const IconPixels& file)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "QuarrinIconWindow";
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
    HWND window = RegisterClassA(&windowClass) != 0
                      ? CreateWindowExA(0, "QuarrinIconWindow", c.name, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                        nullptr, nullptr, nullptr)
                      : nullptr;
    if (icon == nullptr || window == nullptr)
        return kSetUpFailed;
    testing_x11::Probe probe;
    const Window xwindow = LiveWindow(window)->xwindow;
    if (!testing_x11::PumpUntil([&] { return probe.IsShown(xwindow); }))
        return kSetUpFailed;
    const auto fill = [&] {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0x99));  // kBackground, red first
        const RECT all{0, 0, 64, 64};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
    };
    const auto draw = [&] {
        HDC dc = GetDC(window);
        const BOOL drawn = DrawIcon(dc, 0, 0, icon);
        ReleaseDC(window, dc);
        return drawn;
    };

    const unsigned long strayBefore = x11::StrayErrorCount();
    fill();
    g_colourRefusal = c.colour;
    g_maskRefusal = c.mask;
    const BOOL refusedDraw = draw();
    const BOOL secondRefusedDraw = draw();
    g_colourRefusal = g_maskRefusal = Refusal::Made;
    if (refusedDraw || secondRefusedDraw)
        return kRefusedDrawSaidYes;
    testing_x11::PumpPending();
    if (x11::StrayErrorCount() != strayBefore)
        return kStrayError;

    fill();
    if (!draw())
        return kNotMadeAgain;
    testing_x11::PumpPending();
    const testing_x11::Block shown = probe.ReadWindow(xwindow, 0, 0, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t pixel = file[static_cast<std::size_t>(y * 32 + x)];
            const std::uint32_t expected = (pixel >> 24) >= 0x80 ? pixel & 0x00FFFFFFu : kBackground;
            if ((shown.At(x, y) & 0x00FFFFFFu) != expected) {
                std::fprintf(stderr, "at %d, %d: shown %06x, expected %06x\n", x, y, shown.At(x, y) & 0xFFFFFFu,
                             expected);
                return kDrawnUnclipped;
            }
        }
    DestroyWindow(window);
    return kAsExpected;
}

class IconPixmaps : public testing::TestWithParam<RefusalCase> {};

TEST_P(IconPixmaps, ARefusedPixmapFailsTheDrawAndTheNextDrawIsClippedByTheMask)
{
    const IconPixels file = IconFileImages()[{32, 32}];
    ASSERT_EQ(file.size(), 32u * 32u) << "the test cannot read the icon file";
    int transparent = 0;
    for (std::uint32_t pixel : file)
        transparent += (pixel >> 24) < 0x80 ? 1 : 0;
    ASSERT_GT(transparent, 0) << "an icon with no transparent pixel proves nothing";

    const int outcome = RunInChild([&] { return RunCase(GetParam(), file); }, std::chrono::seconds(30));
    EXPECT_NE(outcome, kSetUpFailed) << "the window or the icon could not be made";
    EXPECT_NE(outcome, kRefusedDrawSaidYes) << "a draw said yes with a pixmap missing";
    EXPECT_NE(outcome, kStrayError) << "the refusal came outside any error trap";
    EXPECT_NE(outcome, kNotMadeAgain) << "the pixmaps were not made again once they could be";
    EXPECT_NE(outcome, kDrawnUnclipped) << "the icon was drawn without its mask";
    EXPECT_EQ(outcome, kAsExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IconPixmaps, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

}  // namespace
