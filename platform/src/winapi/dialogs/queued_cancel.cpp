/*
 * Tells whether input still waiting in the queue would cancel a dialog: Escape or a close command
 * sent to the dialog itself, or a full click on its Cancel button. RunModalDialog hands this test
 * to its ModalEndWatch.
 */
#include "winapi/dialogs/queued_cancel.h"

#include "win/dialogs.h"
#include "win/window.h"
#include "winapi/dialogs/push_button.h"
#include "winapi/messages/message_queue.h"
#include "winapi/windows/window_record.h"

bool CancelQueuedFor(HWND dialogHandle)
{
    const WindowRecord* dialog = LiveWindow(dialogHandle);
    if (dialog == nullptr || !dialog->enabled)
        return false;
    const WindowRecord* cancel = LiveWindow(GetDlgItem(dialogHandle, IDCANCEL));
    // A missing or disabled Cancel button leaves this null, so clicks are ignored while Escape and
    // close still count.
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
            // A release counts only after a press found earlier in the same search. One off the
            // button uses up that press, so a new press is needed.
            cancelPressed = false;
            return PointOnButton(cancel, m.lParam);
        }
        return false;
    });
}
