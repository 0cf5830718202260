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
    const auto width = static_cast<LONG>(image.width);
    const auto height = static_cast<LONG>(image.height);

    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up, the first file row at the bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = image.width * image.height * 4;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        image.pixels.reset();
        ShowError(owner, kNoBitmapMessage);
        return;
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        DeleteObject(bitmap);
        image.pixels.reset();
        ShowError(owner, kNoScreenDcMessage);
        return;
    }
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr || SelectObject(memory, bitmap) == nullptr) {
        if (memory != nullptr)
            DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(bitmap);
        image.pixels.reset();
        ShowError(owner, kNoMemoryDcMessage);
        return;
    }

    // Where the screen cannot be read (a display that does not show its root window to clients)
    // there is nothing to blend over: say so rather than draw an image over black.
    // A desktop that keeps programs from reading it says why: the reason goes under the message.
    std::string failure;
    SetLastError(ERROR_SUCCESS);
    if (!BitBlt(memory, 0, 0, width, height, screen, kScreenX, kScreenY, SRCCOPY)) {
        failure = WithReason(kCannotReadScreenMessage, GetLastError());
    } else {
        BlendPixelsMmx(width, height, width, height, static_cast<Pixel32*>(bits), image.pixels.get());
        SetLastError(ERROR_SUCCESS);
        if (!BitBlt(screen, kScreenX, kScreenY, width, height, memory, 0, 0, SRCCOPY))
            failure = WithReason(kCannotDrawMessage, GetLastError());
    }

    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    image.pixels.reset();
    if (!failure.empty())
        ShowError(owner, failure.c_str());
}
