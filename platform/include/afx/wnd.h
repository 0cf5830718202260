#pragma once

// A window object: one C++ object for one window, which gets the window's messages through its
// message map.

#include "afx/cmd_target.h"
#include "win/message_box.h"
#include "win/window.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object for a window handle, if one is attached to it.
    static CWnd* FromHandlePermanent(HWND window);

    // A modal message box owned by this window; its result.
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    BOOL DestroyWindow();

    // The window's default processing of the message being handled now.
    LRESULT Default();

    // Attaches this object to the window and routes the window's messages through it.
    BOOL SubclassWindow(HWND window);

    // Every message of an attached window comes here first.
    static LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Finds the message's handler in the map chain; TRUE and its result when there is one.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void DoDataExchange(class CDataExchange* exchange);

    WNDPROC m_pfnSuper = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void Detach();
};
