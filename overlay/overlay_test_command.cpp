#include "overlay_test_command.h"

#include <cstring>
#include <string>

#include "afx/wnd.h"
#include "blend_pixels_mmx.h"
#include "read_tga_image.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/message_box.h"

namespace {

// The screen point the block is copied from and drawn back to.
constexpr int kScreenX = 100;
constexpr int kScreenY = 100;

void ShowError(CWnd& owner, const char* message)
{
    owner.MessageBox(message, nullptr, MB_ICONERROR);
}

// The message, and on a line of its own the platform's reason for the last failure when it gave one.
std::string WithReason(const char* message, DWORD reason)
{
    std::string text = message;
    char why[256];
    if (reason != ERROR_SUCCESS && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                                  reason, 0, why, sizeof why, nullptr) > 0)
        text.append("\n").append(why);
    return text;
}

// How a press that got its image ended: with no message when it drew, or with the message, and
// the platform's reason when the screen could not be read or drawn.
struct PressEnd {
    const char* message = nullptr;
    DWORD reason = ERROR_SUCCESS;
};

// What a press holds besides the image's file: the bitmap, the screen's device context, the
// memory context and the pixel block. They are released together, in that reverse order of their
// making, once, however the press ends; what was never had is passed over.
class PressHoldings {
public:
    explicit PressHoldings(PixelBlock& pixels) : m_pixels(pixels) {}
    ~PressHoldings()
    {
        if (memory != nullptr)
            DeleteDC(memory);
        if (screen != nullptr)
            ReleaseDC(nullptr, screen);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        m_pixels.reset();
    }
    PressHoldings(const PressHoldings&) = delete;
    PressHoldings& operator=(const PressHoldings&) = delete;

    HBITMAP bitmap = nullptr;
    HDC screen = nullptr;
    HDC memory = nullptr;

private:
    PixelBlock& m_pixels;
};

// A 32-bit bottom-up bitmap of the image's size: the first file row at the bottom.
BITMAPINFO BitmapInfoFor(LONG width, LONG height)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    return info;
}

// Copies the screen block at (100, 100) into a bitmap, blends the image over it with the kernel
// and draws the result back, releasing everything it took before it returns.
PressEnd CopyBlendAndDrawBack(TgaImage& image)
{
    const auto width = static_cast<LONG>(image.width);
    const auto height = static_cast<LONG>(image.height);
    const BITMAPINFO info = BitmapInfoFor(width, height);
    PressHoldings held(image.pixels);

    void* bits = nullptr;
    held.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (held.bitmap == nullptr)
        return {kNoBitmapMessage};
    held.screen = GetDC(nullptr);
    if (held.screen == nullptr)
        return {kNoScreenDcMessage};
    held.memory = CreateCompatibleDC(nullptr);
    if (held.memory == nullptr || SelectObject(held.memory, held.bitmap) == nullptr)
        return {kNoMemoryDcMessage};

    // Where the screen cannot be read (a display that does not show its root window to clients)
    // there is nothing to blend over: say so rather than draw an image over black.
    // A desktop that keeps programs from reading it says why: the reason goes under the message.
    SetLastError(ERROR_SUCCESS);
    if (!BitBlt(held.memory, 0, 0, width, height, held.screen, kScreenX, kScreenY, SRCCOPY))
        return {kCannotReadScreenMessage, GetLastError()};
    BlendPixelsMmx(width, height, width, height, static_cast<Pixel32*>(bits), image.pixels.get());
    SetLastError(ERROR_SUCCESS);
    if (!BitBlt(held.screen, kScreenX, kScreenY, width, height, held.memory, 0, 0, SRCCOPY))
        return {kCannotDrawMessage, GetLastError()};
    return {};
}

}  // namespace

void RunOverlayTestCommand(CWnd& owner, TgaHeader& header)
{
    TgaImage image = ReadTgaImage(header);
    switch (image.result) {
    case TgaReadResult::NoFile: return;
    case TgaReadResult::RefusedType: ShowError(owner, kRefusedTypeMessage); return;
    case TgaReadResult::TooLarge: ShowError(owner, kTooLargeMessage); return;
    case TgaReadResult::OutOfMemory: ShowError(owner, kOutOfMemoryMessage); return;
    case TgaReadResult::Image: break;
    }
    // An empty image has nothing to copy, blend or draw; the kernel must not see it either.
    if (image.width == 0 || image.height == 0)
        return;
    // The message comes once everything the press took is released.
    const PressEnd end = CopyBlendAndDrawBack(image);
    // A read the user ended (Escape, Cancel or the close box while the desktop was still being
    // asked for the screen) is no fault to report: what the user did comes next.
    if (end.message == nullptr || end.reason == ERROR_SCREEN_READ_STOPPED)
        return;
    ShowError(owner, WithReason(end.message, end.reason).c_str());
}
