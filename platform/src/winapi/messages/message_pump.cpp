#include "winapi/messages/message_pump.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "win/window.h"
#include "winapi/input/keyboard_focus.h"
#include "winapi/input/keyboard_keys.h"
#include "winapi/messages/event_translation.h"
#include "winapi/messages/message_queue.h"
#include "winapi/windows/window_record.h"
#include "winapi/windows/window_updates.h"
#include "x11/connection/x11_connection.h"

namespace {

// Input for a disabled window, or for any window inside a disabled top-level window, is dropped:
// that is how a modal box keeps its owner from taking clicks, keys and close requests.
bool InputBlocked(WindowRecord* window)
{
    for (WindowRecord* w = window; w != nullptr; w = w->IsChild() ? w->parent : nullptr)
        if (!w->enabled)
            return true;
    return false;
}

// Where queued input goes is decided as it is taken, so that input that arrives in a burst follows
// the focus changes the earlier input makes: key input queued for a top-level window goes to
// whichever of its windows has the focus now, and input for a window that takes none is dropped.
bool TakeQueued(MSG& message)
{
    QueuedMessage next;
    while (TakeOldestMessage(next)) {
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

// Translates one event, queueing the input it makes.
void TranslateAndQueue(XEvent& event)
{
    if (const std::optional<TranslatedInput> input = TranslateXEvent(event))
        QueueInput(input->message, input->toFocus);
}

}  // namespace

bool NextMessage(MSG& message, bool wait)
{
    x11::Connection& c = x11::Open();
    for (;;) {
        if (TakeQueued(message))
            return true;
        while (XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            TranslateAndQueue(event);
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
        TranslateAndQueue(event);
    }
}

void ServeWhileBusy()
{
    x11::Connection& c = x11::Open();
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        TranslateAndQueue(event);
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
        PutBackMessage(*message);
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
