/*
 * Works on one deque whose front is the next message out: posts and input join at the back, and a
 * message put back returns to the front.
 */
#include "winapi/messages/message_queue.h"

#include <algorithm>
#include <deque>

#include "win/window.h"
#include "winapi/windows/window_record.h"

namespace {

std::deque<QueuedMessage> g_queue;

}  // namespace

void QueueMessage(const MSG& message)
{
    g_queue.push_back(QueuedMessage{message, false, false});
}

void QueueInput(const MSG& message, bool toFocus)
{
    // Only the last entry is compared, so a click or a posted message between two moves keeps both
    // moves and their order.
    if (message.message == WM_MOUSEMOVE && !g_queue.empty()) {
        QueuedMessage& last = g_queue.back();
        if (last.input && last.message.message == WM_MOUSEMOVE && last.message.hwnd == message.hwnd &&
            last.message.wParam == message.wParam) {
            last.message.lParam = message.lParam;
            return;
        }
    }
    g_queue.push_back(QueuedMessage{message, true, toFocus});
}

void DropQueuedMessagesFor(HWND window)
{
    // Compares the handle a message was queued under: key input waiting for a top-level window
    // stays when only a child goes.
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(),
                                 [window](const QueuedMessage& q) { return q.message.hwnd == window; }),
                  g_queue.end());
}

bool TakeOldestMessage(QueuedMessage& next)
{
    if (g_queue.empty())
        return false;
    next = g_queue.front();
    g_queue.pop_front();
    return true;
}

bool FindQueued(const std::function<bool(const QueuedMessage&)>& matches)
{
    for (const QueuedMessage& queued : g_queue)
        if (matches(queued))
            return true;
    return false;
}

void PutBackMessage(const MSG& message)
{
    // Goes back as no input: its window was settled when it was taken, so the pump neither chooses
    // again nor counts a key twice.
    g_queue.push_front(QueuedMessage{message, false, false});
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LiveWindow(handle) == nullptr)
        return FALSE;
    QueueMessage(MSG{handle, message, wParam, lParam});
    return TRUE;
}
