#include "observed_blend_dlg.h"

#include <chrono>

#include "winapi/windows/window_record.h"
#include "x11/connection/x11_connection.h"

const DialogWindows::Control* DialogWindows::Find(int id) const
{
    for (const Control& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

BOOL ObservedBlendDlg::OnInitDialog()
{
    const BOOL result = CBlendDlg::OnInitDialog();

    DialogWindows windows;
    windows.dialog = m_hWnd;
    windows.xwindow = LiveWindow(m_hWnd)->xwindow;
    for (WindowRecord* record : LiveWindow(m_hWnd)->children) {
        const HWND child = record->handle;
        DialogWindows::Control control;
        control.handle = child;
        control.xwindow = record->xwindow;
        control.id = GetDlgCtrlID(child);
        char text[64] = {};
        GetWindowTextA(child, text, sizeof text);
        control.text = text;
        windows.controls.push_back(control);
    }
    {
        std::lock_guard lock(m_mutex);
        m_windows = std::move(windows);
        m_haveWindows = true;
    }
    m_changed.notify_all();
    return result;
}

LRESULT ObservedBlendDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_SIZE) {
        std::lock_guard lock(m_mutex);
        m_log.push_back(LoggedMessage{message, wParam, IsIconic() != FALSE});
    }
    if (message != WM_PAINT)
        return CBlendDlg::WindowProc(message, wParam, lParam);
    const bool morePending = RunRequests();
    const LRESULT result = CBlendDlg::WindowProc(message, wParam, lParam);
    if (morePending) {
        // Events the server sent before a request are still to be handled: they come first, and
        // then another WM_PAINT.
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        const RECT corner{client.right - 1, client.bottom - 1, client.right, client.bottom};
        InvalidateRect(m_hWnd, &corner, FALSE);
    }
    return result;
}

bool ObservedBlendDlg::HasRequests() const
{
    std::lock_guard lock(m_mutex);
    return !m_requests.empty();
}

bool ObservedBlendDlg::CaughtUpWithTheServer()
{
    // A WM_PAINT comes when every message queued so far has been handled. After a round trip,
    // whatever the server sent before it is in Xlib's queue; if nothing is, the dialog has seen
    // all of it, in particular the input the driver gave before it asked.
    Display* display = x11::Open().display;
    XSync(display, False);
    return XEventsQueued(display, QueuedAlready) == 0;
}

bool ObservedBlendDlg::RunRequests()
{
    for (;;) {
        if (!HasRequests())
            return false;
        // Checked again before each request: one may come while another runs.
        if (!CaughtUpWithTheServer())
            return true;
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(m_mutex);
            request = m_requests.front();
            m_requests.pop_front();
            request->started = true;
        }
        // Outside the lock: the work may send messages that bring the dialog back here.
        request->work();
        {
            std::lock_guard lock(m_mutex);
            request->done = true;
        }
        m_changed.notify_all();
    }
}

bool ObservedBlendDlg::WaitForWindows(DialogWindows& windows, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_haveWindows || m_ended; }) ||
        !m_haveWindows)
        return false;
    windows = m_windows;
    return true;
}

std::vector<LoggedMessage> ObservedBlendDlg::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

bool ObservedBlendDlg::RunOnDialogThread(const std::function<void()>& work, const std::function<void()>& trigger,
                                         int timeoutMs)
{
    auto request = std::make_shared<Request>();
    request->work = work;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(m_mutex);
    if (m_ended)
        return false;
    m_requests.push_back(request);
    for (;;) {
        lock.unlock();
        trigger();
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return request->done || m_ended; });
        if (request->done)
            return true;
        // Work that has started is waited for whatever the clock says: it uses the caller's data.
        if (request->started) {
            m_changed.wait(lock, [&] { return request->done; });
            return true;
        }
        if (m_ended || std::chrono::steady_clock::now() > deadline) {
            std::erase(m_requests, request);
            return false;
        }
    }
}

void ObservedBlendDlg::EndOfRun()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_requests.clear();
    }
    m_changed.notify_all();
}
