/*
 * Pairs window handles with CWnd objects and routes a window's messages to its object.
 * SubclassWindow records the pair and installs AfxWndProc, which looks the object up and calls
 * WindowProc. That tries the handlers through OnWndMsg, then falls back to the procedure the
 * window had before. Detach ends the pairing, from the destructor or after WM_NCDESTROY.
 */
#include "afx/wnd.h"

#include <unordered_map>

#include "afx/dialog.h"
#include "afx/win_app.h"
#include "win/dialogs.h"

namespace {

std::unordered_map<HWND, CWnd*>& Permanent()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// The message being handled, for Default(); saved and restored around nested messages.
struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
CurrentMessage g_current;

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;  // the application must not keep a pointer to a gone window
    if (m_hWnd != nullptr) {
        // The object goes first: put the window back on its own procedure.
        if (m_pfnSuper != nullptr && IsWindow(m_hWnd))
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        // Comes last because it clears the m_hWnd and m_pfnSuper used above.
        Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    const auto found = Permanent().find(window);
    return found == Permanent().end() ? nullptr : found->second;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    // One window has at most one object and the reverse: a second pairing of either is refused.
    if (window == nullptr || !IsWindow(window) || m_hWnd != nullptr || FromHandlePermanent(window) != nullptr)
        return FALSE;
    m_hWnd = window;
    // Recorded before the procedure changes, so AfxWndProc finds the object from its first
    // message.
    Permanent()[window] = this;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    return TRUE;
}

void CWnd::Detach()
{
    if (m_hWnd != nullptr)
        Permanent().erase(m_hWnd);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
}

LRESULT CWnd::AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = FromHandlePermanent(window);
    if (object == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    const CurrentMessage saved = g_current;
    g_current = CurrentMessage{message, wParam, lParam};
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    // A handler may send another message and then call Default(); restoring here makes that call
    // pass on the handler's own message, not the nested one.
    g_current = saved;
    // Looked up again because a handler may have detached or deleted the object; the comparison
    // does not touch it.
    if (message == WM_NCDESTROY && FromHandlePermanent(window) == object)
        object->Detach();  // the window is gone; the object stays until its owner ends it
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        // FALSE sends an unhandled command on to DefWindowProc.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_HELP) {
        // F1: the framework's help command, routed like any other command.
        OnCmdMsg(ID_HELP, 0);
        *result = TRUE;
        return TRUE;
    }
    const AfxMessageMapEntry* entry = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
    if (entry == nullptr)
        return FALSE;
    *result = CallHandler(*entry);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the id and the high word the notification code: 0x00000001 gives id 1 (IDOK)
    // and code 0 (BN_CLICKED).
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    return MessageBoxA(m_hWnd, text, caption, type);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow()
{
    // m_hWnd is not cleared here but in AfxWndProc, once WM_NCDESTROY has been handled.
    return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE;
}
