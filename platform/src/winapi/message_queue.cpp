#include "winapi/message_queue.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "win/window.h"
#include "winapi/event_translation.h"
#include "winapi/keyboard.h"
#include "winapi/window_record.h"
#include "x11/x11_connection.h"

namespace {

struct Queued {
    MSG message;
    bool input = false;
    bool toFocus = false;
    // Where it came in, counted from the program's start: a place in the queue that stays true
    // when messages before it are dropped (a window destroyed by a handler takes its own along).
    std::uint64_t arrival = 0;
};

std::deque<Queued> g_queue;
std::uint64_t g_arrivals = 0;

void Enqueue(Queued queued)
{
    queued.arrival = g_arrivals++;
    g_queue.push_back(queued);
}

bool HasUpdate(const WindowRecord* window)
{
    return window->update.right > window->update.left && window->update.bottom > window->update.top;
}

// Parents before children, windows in creation order.
WindowRecord* FindWindowToPaint(WindowRecord* window)
{
    if (HasUpdate(window) && !window->painting)
        return window;
    for (WindowRecord* child : window->children)
        if (WindowRecord* found = FindWindowToPaint(child))
            return found;
    return nullptr;
}

WindowRecord* WindowToPaint()
{
    for (WindowRecord* topLevel : TopLevelWindows())
        if (WindowRecord* found = FindWindowToPaint(topLevel))
            return found;
    return nullptr;
}

// Input for a disabled window, or for any window inside a disabled top-level window, is dropped:
// that is how a modal box keeps its owner from taking clicks, keys and close requests.
bool InputBlocked(WindowRecord* window)
{
    for (WindowRecord* w = window; w != nullptr; w = w->IsChild() ? w->parent : nullptr)
        if (!w->enabled)
            return true;
    return false;
}

bool TakeQueued(MSG& message)
{
    while (!g_queue.empty()) {
        Queued next = g_queue.front();
        g_queue.pop_front();
        if (!next.input) {
            message = next.message;
            return true;
        }
        WindowRecord* target = LiveWindow(next.message.hwnd);
        if (next.toFocus && target != nullptr) {
            WindowRecord* focus = LiveWindow(GetFocus());
            if (focus != nullptr && TopLevelOf(focus) == target)
                target = focus;
        }
        if (target != nullptr && InputBlocked(target))
            target = nullptr;
        const UINT kind = next.message.message;
        if ((kind == WM_KEYDOWN || kind == WM_KEYUP) &&
            !TakeKeyMessage(next.message, target != nullptr ? target->handle : nullptr))
            continue;
        if (target == nullptr)
            continue;
        message = next.message;
        message.hwnd = target->handle;
        return true;
    }
    return false;
}

}  // namespace

void QueueMessage(const MSG& message)
{
    Enqueue(Queued{message, false, false});
}

void QueueInput(const MSG& message, bool toFocus)
{
    Enqueue(Queued{message, true, toFocus});
}

void DropQueuedMessagesFor(HWND window)
{
    g_queue.erase(
        std::remove_if(g_queue.begin(), g_queue.end(), [window](const Queued& q) { return q.message.hwnd == window; }),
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
        RequestPendingActivation();
        if (TakeQueued(message))
            return true;
        if (WindowRecord* window = WindowToPaint()) {
            message = MSG{window->handle, WM_PAINT, 0, 0};
            return true;
        }
        if (!wait)
            return false;
        XEvent event;
        XNextEvent(c.display, &event);  // flushes what we sent, then waits
        TranslateXEvent(event);
    }
}

void ServeWhileBusy()
{
    x11::Connection& c = x11::Open();
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        // The handlers that translation runs may drop messages from anywhere in the queue: what
        // arrived with this event is told by its arrival, not by its place.
        const std::uint64_t firstNew = g_arrivals;
        TranslateXEvent(event);
        g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(),
                                     [firstNew](const Queued& q) { return q.input && q.arrival >= firstNew; }),
                      g_queue.end());
    }
    // Each window once: one that does not validate its part would otherwise be asked for ever.
    std::vector<HWND> painted;
    while (WindowRecord* window = WindowToPaint()) {
        const HWND handle = window->handle;
        if (std::find(painted.begin(), painted.end(), handle) != painted.end())
            break;
        painted.push_back(handle);
        SendMessageA(handle, WM_PAINT, 0, 0);
    }
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* window = LiveWindow(handle);
    if (window == nullptr || window->procedure == nullptr)
        return 0;
    // The record lasts until the outermost procedure of the window returns, whatever it destroys.
    WindowHold hold(window);
    return window->procedure(handle, message, wParam, lParam);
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
        g_queue.push_front(Queued{*message, false, false});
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
