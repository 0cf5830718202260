#include "winapi/dialogs/queued_cancel.h"

#include <cstdint>

#include "win/dialogs.h"
#include "win/window.h"
#include "winapi/messages/message_queue.h"
#include "winapi/windows/window_record.h"

namespace {

// Whether a point in the button's client coordinates is on it: where the push button clicks.
bool Inside(const WindowRecord* button, LPARAM point)
{
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<UINT_PTR>(point)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<UINT_PTR>(point)));
    return x >= 0 && y >= 0 && x < button->width && y < button->height;
}

}  // namespace

bool CancelQueuedFor(HWND dialogHandle)
{
    const WindowRecord* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr || !dialog->enabled)
        return false;
    const WindowRecord* cancel = LiveWindow(GetDlgItem(dialogHandle, IDCANCEL));
    const HWND cancelHandle = cancel != nullptr && cancel->enabled ? cancel->handle : nullptr;
    bool cancelPressed = false;
    return FindQueued([&](const QueuedMessage& queued) {
        if (!queued.input)
            return false;
        const MSG& m = queued.message;
        if (m.hwnd == dialogHandle)
            return (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) ||
                   (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE);
        if (cancelHandle == nullptr || m.hwnd != cancelHandle)
            return false;
        // The release goes where the press went: the server reports it to the window pressed.
        if (m.message == WM_LBUTTONDOWN)
            cancelPressed = true;
        else if (m.message == WM_LBUTTONUP && cancelPressed) {
            cancelPressed = false;
            return Inside(cancel, m.lParam);
        }
        return false;
    });
}
