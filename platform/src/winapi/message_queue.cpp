#include "winapi/message_queue.h"

#include <algorithm>
#include <deque>

#include "winapi/event_translation.h"
#include "winapi/window_record.h"
#include "x11/x11_connection.h"

namespace {

std::deque<MSG> g_queue;

bool HasUpdate(const HWND__* window)
{
    return window->update.right > window->update.left && window->update.bottom > window->update.top;
}

// Parents before children, windows in creation order.
HWND__* FindWindowToPaint(HWND__* window)
{
    if (HasUpdate(window) && !window->painting)
        return window;
    for (HWND__* child : window->children)
        if (HWND__* found = FindWindowToPaint(child))
            return found;
    return nullptr;
}

HWND__* WindowToPaint()
{
    for (HWND__* topLevel : TopLevelWindows())
        if (HWND__* found = FindWindowToPaint(topLevel))
            return found;
    return nullptr;
}

bool TakeQueued(MSG& message)
{
    if (g_queue.empty())
        return false;
    message = g_queue.front();
    g_queue.pop_front();
    return true;
}

}  // namespace

void QueueMessage(const MSG& message)
{
    g_queue.push_back(message);
}

void DropQueuedMessagesFor(HWND window)
{
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                  g_queue.end());
}

bool NextMessage(MSG& message, bool wait)
{
    x11::Connection& c = x11::Open();
    for (;;) {
        if (TakeQueued(message))
            return true;
        while (XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            TranslateXEvent(event);
        }
        if (TakeQueued(message))
            return true;
        if (HWND__* window = WindowToPaint()) {
            message = MSG{window, WM_PAINT, 0, 0};
            return true;
        }
        if (!wait)
            return false;
        XEvent event;
        XNextEvent(c.display, &event);  // flushes what we sent, then waits
        TranslateXEvent(event);
    }
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__* window = LiveWindow(handle);
    if (window == nullptr || window->procedure == nullptr)
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LiveWindow(handle) == nullptr)
        return FALSE;
    QueueMessage(MSG{handle, message, wParam, lParam});
    return TRUE;
}

BOOL GetMessageA(MSG* message, HWND, UINT, UINT)
{
    if (message == nullptr)
        return FALSE;
    NextMessage(*message, true);
    return TRUE;
}

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT remove)
{
    if (message == nullptr)
        return FALSE;
    if (!NextMessage(*message, false))
        return FALSE;
    if (remove == PM_NOREMOVE && message->message != WM_PAINT)
        g_queue.push_front(*message);
    return TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;  // the platform has no character messages to make
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr)
        return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}
