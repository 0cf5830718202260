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
    g_queue.push_back(QueuedMessage{message, true, toFocus});
}

void DropQueuedMessagesFor(HWND window)
{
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

void PutBackMessage(const MSG& message)
{
    g_queue.push_front(QueuedMessage{message, false, false});
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LiveWindow(handle) == nullptr)
        return FALSE;
    QueueMessage(MSG{handle, message, wParam, lParam});
    return TRUE;
}
