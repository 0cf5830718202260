#pragma once

// What a window handle points to. Only the platform's own sources see inside.

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "win/messages.h"
#include "win/types.h"
#include "win/window_styles.h"

struct WindowClass;

struct WindowRecord {
    HWND handle = nullptr;  // dead once the window is destroyed
    Window xwindow = 0;
    const WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    WindowRecord* parent = nullptr;       // for a child window; held while the child's record lives
    HWND owner = nullptr;                 // for a top-level window that another owns
    std::vector<WindowRecord*> children;  // in creation order, which is also the tab order
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;   // a child window's control id
    std::string text;  // UTF-8, which for our texts is ASCII
    int x = 0, y = 0;  // client area: in the parent's client area, or on the screen
    int width = 0, height = 0;
    LONG_PTR userData = 0;
    LONG_PTR dialogWords[3] = {};  // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
    void* controlState = nullptr;  // owned by the window's class procedure
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    bool enabled = true;
    bool mapped = false;    // the X window is mapped (for a top-level: we asked for it)
    bool viewable = false;  // the X server shows it (MapNotify seen)
    bool iconic = false;
    bool destroying = false;
    // The record outlives its handle while anything holds it: a procedure of the window that is
    // running, code of the platform that has it in hand, a child's record.
    int holds = 0;
    bool destroyed = false;  // out of the window table: freed when the last hold goes

    // The part of the client area that needs painting: empty when right is not above left.
    RECT update{0, 0, 0, 0};
    bool eraseBeforePaint = false;
    bool painting = false;

    bool IsChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};

// Keeps a window's record in memory, destroyed or not, for as long as the hold lasts.
class WindowHold {
public:
    explicit WindowHold(WindowRecord* window);
    ~WindowHold();
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

private:
    WindowRecord* window_;
};

// The top-level window that a window belongs to (itself for a top-level window).
WindowRecord* TopLevelOf(WindowRecord* window);

// The live window for a handle, or null for a handle that never named one or names a destroyed one.
WindowRecord* LiveWindow(HWND handle);
// The live window of ours for an X window, or null.
WindowRecord* WindowFromX(Window xwindow);
// Every live top-level window, in creation order.
const std::vector<WindowRecord*>& TopLevelWindows();
