/*
 * Puts a real window on the screen and counts what its window procedure receives. The constructor
 * stores the object's address in the window's user data, shows the window and pumps until a probe
 * reads the painted colour. The static procedure finds the object through that address and raises
 * its counters. The object must therefore outlive its window, which the destructor destroys first.
 */
#include "owner_window.h"

#include "command_display.h"
#include "platform_pump.h"
#include "win/window.h"

namespace command_test {

namespace {

constexpr char kClassName[] = "QuarrinCommandTestOwner";

// The static runs the lambda once per process, so a later call registers nothing and its procedure
// is ignored.
void RegisterOwnerClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.lpszClassName = kClassName;
        // The server clears an exposed part to this before the window paints it in its own colour,
        // so a repaint that does not come shows.
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        return RegisterClassA(&windowClass) != FALSE;
    }();
    (void)registered;
}

}  // namespace

OwnerWindow::OwnerWindow(const std::string& name, int x, int y, int width, int height, COLORREF paintColour)
    : m_colour(paintColour)
{
    RegisterOwnerClass(&OwnerWindow::Procedure);
    m_brush = CreateSolidBrush(paintColour);
    HWND window =
        CreateWindowExA(0, kClassName, name.c_str(), WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return;
    // Until this is set, Procedure finds no owner and leaves messages to the default handling. It
    // precedes ShowWindow so that the first paint is counted and uses m_brush.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_wnd.SubclassWindow(window);
    ShowWindow(window, SW_SHOW);

    testing_x11::Probe& probe = CommandDisplay::Probe();
    const int middleX = x + width / 2, middleY = y + height / 2;
    // When this ends false, m_xwindow stays 0 and Shown() reports it. Two top-level windows of the
    // same name also fail the test here.
    const bool shown = testing_x11::PumpUntil([&] {
        const auto found = probe.FindTopLevels(name);
        return found.size() == 1 && probe.IsShown(found[0]) && paints > 0 &&
               probe.ReadScreen(middleX, middleY, 1, 1).At(0, 0) == PaintedPixel();
    });
    if (shown)
        m_xwindow = probe.FindTopLevels(name)[0];
}

OwnerWindow::~OwnerWindow()
{
    if (m_wnd.m_hWnd != nullptr)
        DestroyWindow(m_wnd.m_hWnd);
    // Messages still pending are handled while m_brush exists, since WM_PAINT fills with it.
    testing_x11::PumpPending();
    DeleteObject(m_brush);
}

// RGB(255, 255, 0) is 0x00FFFF as a COLORREF and becomes 0xFFFF00 here.
std::uint32_t OwnerWindow::PaintedPixel() const
{
    // COLORREF is R, G, B from the low byte up; a screen pixel is B, G, R.
    return ((m_colour & 0xFF) << 16) | (m_colour & 0xFF00) | ((m_colour >> 16) & 0xFF);
}

LRESULT OwnerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* owner = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, owner->m_brush);
        EndPaint(window, &paint);
        ++owner->paints;
        return 0;
    }
    case WM_LBUTTONDOWN: ++owner->clicks; return 0;
    case WM_KEYDOWN: ++owner->keys; return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so 0xF063 must still match SC_CLOSE,
        // 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ++owner->closes;
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace command_test
