#pragma once

// Running the main dialog as the program does, CBlendDlg::DoModal on the test's main thread,
// while a driver thread acts as the user: it looks at the screen and gives input through its own
// X connection, and asks the dialog's thread for what only the platform can tell.

#include <atomic>
#include <functional>
#include <vector>

#include "observed_blend_dlg.h"
#include "x11_probe.h"

struct ScreenPoint {
    int x = 0, y = 0;
};

class DialogDriver {
public:
    // Waits until the dialog is shown and has the input focus; Ready() says whether it came.
    DialogDriver(ObservedBlendDlg& dialog, const std::atomic<bool>& runEnded);

    bool Ready() const { return m_ready; }
    testing_x11::Probe& Probe() { return m_probe; }
    const DialogWindows& Windows() const { return m_windows; }
    Window DialogWindow() const { return m_windows.xwindow; }
    // The control's X window and handle (0 and null for an id the dialog does not have).
    Window ControlWindow(int id) const;
    HWND ControlHandle(int id) const;
    // Where a control is on the screen, and its middle.
    testing_x11::Geometry ControlGeometry(int id) const;
    ScreenPoint CentreOf(int id) const;
    // What the screen shows of a control.
    testing_x11::Block ReadControl(int id) const;

    // Runs work on the dialog's thread and waits for it: true once it has run.
    bool OnDialogThread(const std::function<void()>& work, int timeoutMs = 5000);
    // Every window of the dialog has painted what it had to, and the server has drawn it: what
    // the screen shows now follows from the input given so far.
    bool Settle();

    std::vector<LoggedMessage> Log() const { return m_dialog.Log(); }
    // The commands the dialog was sent, as control ids.
    std::vector<int> Commands() const;
    // Polls until the log satisfies the condition.
    bool WaitForLog(const std::function<bool(const std::vector<LoggedMessage>&)>& condition, int timeoutMs = 5000);
    bool RunEnded() const { return m_runEnded.load(); }
    bool WaitForRunEnd(int timeoutMs = 5000) const;

private:
    ObservedBlendDlg& m_dialog;
    const std::atomic<bool>& m_runEnded;
    testing_x11::Probe m_probe;
    DialogWindows m_windows;
    bool m_ready = false;
};

struct ModalRun {
    INT_PTR result = 0;
    // The driver left the dialog running and the harness had to close it: whatever was meant to
    // end the run did not.
    bool rescued = false;
    std::vector<LoggedMessage> log;
};

// Runs dialog.DoModal() on this thread while drive acts on a driver thread. drive is expected to
// end the run; if it has not ended soon after drive returns, the harness closes the dialog (and
// any message box over it) and says so.
ModalRun RunModal(ObservedBlendDlg& dialog, const std::function<void(DialogDriver&)>& drive);

// The command ids in a log.
std::vector<int> CommandsIn(const std::vector<LoggedMessage>& log);
