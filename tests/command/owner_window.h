#pragma once

// The window a test runs the command for: a plain top-level window of ours, attached to a CWnd,
// that paints itself one colour and counts the messages a user's input would bring it.

#include <atomic>
#include <cstdint>
#include <string>

#include "afx/wnd.h"
#include "win/gdi.h"

namespace command_test {

class OwnerWindow {
public:
    // Creates and shows the window with its client area at (x, y) on the screen, and returns once
    // the server shows it painted in paintColour. Channels of 0 and 255 only: every TrueColor
    // depth shows those exactly.
    OwnerWindow(const std::string& name, int x, int y, int width, int height, COLORREF paintColour);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    CWnd& Wnd() { return m_wnd; }
    HWND Handle() const { return m_wnd.m_hWnd; }
    // Its X window (an XID), found by its name as another client would find it. No X header here:
    // Xlib's macros must come after GoogleTest's headers in every file that uses both.
    unsigned long XWindow() const { return m_xwindow; }
    bool Shown() const { return m_xwindow != 0; }
    // The colour it paints, as a probe reads it: B, G, R, 0.
    std::uint32_t PaintedPixel() const;

    // What reached its window procedure, read from any thread.
    std::atomic<int> paints{0};
    std::atomic<int> clicks{0};  // WM_LBUTTONDOWN
    std::atomic<int> keys{0};    // WM_KEYDOWN
    std::atomic<int> closes{0};  // WM_SYSCOMMAND SC_CLOSE, kept from closing the window

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CWnd m_wnd;
    HBRUSH m_brush = nullptr;
    COLORREF m_colour = 0;
    unsigned long m_xwindow = 0;
};

}  // namespace command_test
