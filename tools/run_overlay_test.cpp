// quarrin_overlay_test: one press of Test without the dialog, for trying the command on a real
// display. It opens a plain window of its own, waits until the display shows it, runs the overlay
// test command once with that window as the owner of its message box, and ends with status 0.
// Like the dialog's button, it reads test.tga from the current folder; a refused file shows the
// box first. The display is the one DISPLAY names.

#include <algorithm>

#include "afx/wnd.h"
#include "overlay_test_command.h"
#include "win/gdi.h"
#include "win/window.h"

namespace {

constexpr char kClassName[] = "QuarrinOverlayTest";
constexpr char kTitle[] = "Quarrin overlay test";
constexpr int kWidth = 320;
constexpr int kHeight = 120;

bool g_painted = false;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first paint comes once the server shows the window.
    if (message == WM_PAINT)
        g_painted = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.lpszClassName = kClassName;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterClassA(&windowClass))
        return 1;

    // In the lower right corner, away from the block at (100, 100), so that the window hides little
    // of what the command draws and takes none of it away when it goes.
    const int x = std::max(0, GetSystemMetrics(SM_CXSCREEN) - kWidth - 40);
    const int y = std::max(0, GetSystemMetrics(SM_CYSCREEN) - kHeight - 60);
    HWND window = CreateWindowExA(0, kClassName, kTitle, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, y, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 1;
    CWnd owner;
    owner.SubclassWindow(window);

    MSG message;
    while (!g_painted && IsWindow(window) && GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (!IsWindow(window))
        return 0;  // closed before it was ever shown: nothing to run the command for

    TgaHeader header{};
    RunOverlayTestCommand(owner, header);
    owner.DestroyWindow();
    return 0;
}
