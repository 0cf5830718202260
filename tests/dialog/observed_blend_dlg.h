#pragma once

// The program's main dialog, watched from inside. It is CBlendDlg unchanged: every message goes on
// to CBlendDlg's own handling. On the way it notes the dialog's windows once they exist, logs the
// commands and size changes the dialog is sent, and runs requests that a driver thread hands it.
// Those run on the dialog's own thread, the only one that may call the platform, while the dialog
// handles a WM_PAINT (the driver makes one come by exposing a corner of the dialog), and only once
// the dialog has handled every event the server sent before: so a request sees the effect of all
// the input given before it.

#include <X11/Xlib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "blend_dlg.h"

// The dialog's windows as the platform made them, noted when OnInitDialog has run.
struct DialogWindows {
    struct Control {
        HWND handle = nullptr;
        Window xwindow = 0;
        int id = 0;
        std::string text;
    };
    HWND dialog = nullptr;
    Window xwindow = 0;
    std::vector<Control> controls;  // the dialog's child windows in their order

    const Control* Find(int id) const;
};

struct LoggedMessage {
    UINT message = 0;  // WM_COMMAND or WM_SIZE
    WPARAM wParam = 0;
    bool iconic = false;  // IsIconic as the dialog is sent the message
};

class ObservedBlendDlg : public CBlendDlg {
public:
    ObservedBlendDlg() = default;

    // Driver side. The windows, once OnInitDialog has run; false when the run ends first or the
    // time runs out.
    bool WaitForWindows(DialogWindows& windows, int timeoutMs);
    std::vector<LoggedMessage> Log() const;
    // Runs work on the dialog's thread at its next WM_PAINT, calling trigger now and then to make
    // one come. True once the work has run; false when the run ends or the time runs out first.
    bool RunOnDialogThread(const std::function<void()>& work, const std::function<void()>& trigger, int timeoutMs);

    // The harness, once DoModal has returned: nothing runs on the dialog's thread any more.
    void EndOfRun();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Request {
        std::function<void()> work;
        bool started = false;
        bool done = false;
    };
    bool HasRequests() const;
    static bool CaughtUpWithTheServer();
    // Runs the requests while the dialog is caught up; true when some are left for later.
    bool RunRequests();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_haveWindows = false;
    bool m_ended = false;
    DialogWindows m_windows;
    std::vector<LoggedMessage> m_log;
    std::deque<std::shared_ptr<Request>> m_requests;
};
