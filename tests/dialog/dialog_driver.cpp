// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include "dialog_driver.h"

#include <chrono>
#include <thread>

#include "win/window.h"
#include "x11/connection/x11_connection.h"

namespace {

constexpr int kReadyTimeoutMs = 10000;
constexpr int kEndAfterDriveMs = 3000;
constexpr int kRescueMs = 10000;

// Closes whatever is still open: a message box first, since the dialog takes nothing while one is.
void Rescue(DialogDriver& driver)
{
    testing_x11::Probe& probe = driver.Probe();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRescueMs);
    while (!driver.RunEnded() && std::chrono::steady_clock::now() < deadline) {
        for (Window box : probe.FindTopLevels("Error"))
            probe.SendDeleteWindow(box);
        probe.SendDeleteWindow(driver.DialogWindow());
        driver.WaitForRunEnd(100);
    }
}

}  // namespace

DialogDriver::DialogDriver(ObservedBlendDlg& dialog, const std::atomic<bool>& runEnded)
    : m_dialog(dialog), m_runEnded(runEnded)
{
    if (!m_dialog.WaitForWindows(m_windows, kReadyTimeoutMs))
        return;
    // Shown, and the platform has given it the input focus: keys from now on go to it.
    m_ready = m_probe.WaitFor(
                  [this] {
                      return m_runEnded.load() ||
                             (m_probe.IsShown(m_windows.xwindow) && m_probe.FocusWindow() == m_windows.xwindow);
                  },
                  kReadyTimeoutMs) &&
              !m_runEnded.load();
}

Window DialogDriver::ControlWindow(int id) const
{
    const DialogWindows::Control* control = m_windows.Find(id);
    return control != nullptr ? control->xwindow : 0;
}

HWND DialogDriver::ControlHandle(int id) const
{
    const DialogWindows::Control* control = m_windows.Find(id);
    return control != nullptr ? control->handle : nullptr;
}

testing_x11::Geometry DialogDriver::ControlGeometry(int id) const
{
    return m_probe.GeometryOf(ControlWindow(id));
}

ScreenPoint DialogDriver::CentreOf(int id) const
{
    const testing_x11::Geometry g = ControlGeometry(id);
    return ScreenPoint{g.x + g.width / 2, g.y + g.height / 2};
}

testing_x11::Block DialogDriver::ReadControl(int id) const
{
    const testing_x11::Geometry g = ControlGeometry(id);
    return m_probe.ReadScreen(g.x, g.y, g.width, g.height);
}

bool DialogDriver::OnDialogThread(const std::function<void()>& work, int timeoutMs)
{
    // Exposing one pixel in the dialog's bottom-right corner, where no control is, makes the
    // server send it an Expose and the platform a WM_PAINT.
    const auto expose = [this] {
        const testing_x11::Geometry g = m_probe.GeometryOf(m_windows.xwindow);
        if (g.width > 0 && g.height > 0)
            XClearArea(m_probe.Connection(), m_windows.xwindow, g.width - 1, g.height - 1, 1, 1, True);
        m_probe.Sync();
    };
    return m_dialog.RunOnDialogThread(work, expose, timeoutMs);
}

bool DialogDriver::Settle()
{
    const DialogWindows windows = m_windows;
    return OnDialogThread([windows] {
        for (const DialogWindows::Control& control : windows.controls)
            UpdateWindow(control.handle);
        UpdateWindow(windows.dialog);
        XSync(x11::Open().display, False);
    });
}

std::vector<int> DialogDriver::Commands() const
{
    return CommandsIn(Log());
}

bool DialogDriver::WaitForLog(const std::function<bool(const std::vector<LoggedMessage>&)>& condition, int timeoutMs)
{
    return m_probe.WaitFor([&] { return condition(Log()); }, timeoutMs);
}

bool DialogDriver::WaitForRunEnd(int timeoutMs) const
{
    return m_probe.WaitFor([this] { return m_runEnded.load(); }, timeoutMs);
}

std::vector<int> CommandsIn(const std::vector<LoggedMessage>& log)
{
    std::vector<int> ids;
    for (const LoggedMessage& m : log)
        if (m.message == WM_COMMAND)
            ids.push_back(LOWORD(m.wParam));
    return ids;
}

ModalRun RunModal(ObservedBlendDlg& dialog, const std::function<void(DialogDriver&)>& drive)
{
    ModalRun run;
    std::atomic<bool> ended{false};
    std::atomic<bool> rescued{false};
    std::thread driverThread([&] {
        DialogDriver driver(dialog, ended);
        if (driver.Ready())
            drive(driver);
        else
            ADD_FAILURE() << "the dialog was not shown with the input focus";
        if (!driver.WaitForRunEnd(kEndAfterDriveMs)) {
            rescued = true;
            Rescue(driver);
        }
    });
    run.result = dialog.DoModal();
    // What DoModal sent last (its window's destruction) reaches the server now, not whenever this
    // thread next calls the platform: the driver may be watching the dialog go.
    XFlush(x11::Open().display);
    dialog.EndOfRun();
    ended = true;
    driverThread.join();
    run.rescued = rescued.load();
    run.log = dialog.Log();
    return run;
}
