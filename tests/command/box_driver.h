#pragma once

// Acting on a modal message box while the main thread sits in its loop: a driver thread with a
// connection of its own looks and types as the user would. Xlib's error handler is the process's
// (the platform's, which only records), so the driver asks about a window's properties only while
// it is known to be there, and watches for windows going by asking the root alone.

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "x11_probe.h"

namespace command_test {

// The caption a message box without one of its own gets.
inline constexpr char kBoxCaption[] = "Error";

enum class Dismissal { ClickOk, Return, Space, Escape, CloseBox };
const char* NameOf(Dismissal how);
void PrintTo(Dismissal how, std::ostream* out);

class BoxDriver {
public:
    // Notes the windows there are now, then runs script on a thread of its own with its own probe.
    // When the script is done, and until the driver is destroyed, every new top-level window that
    // shows up is sent the close request, whatever its name, so that a failing script or a box of
    // the wrong caption cannot leave the main thread waiting for ever; those are counted.
    explicit BoxDriver(std::function<void(testing_x11::Probe&)> script);
    // Joins the thread; call after the box's owner has returned.
    ~BoxDriver();
    BoxDriver(const BoxDriver&) = delete;
    BoxDriver& operator=(const BoxDriver&) = delete;

    // Windows closed so far after the script was done.
    int ClosedAfterScript() const { return m_closedAfter.load(); }

private:
    std::unique_ptr<testing_x11::Probe> m_probe;
    std::vector<Window> m_known;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closedAfter{0};
    std::thread m_thread;
};

// Runs action (a run of the command that should show no box) while a driver closes any window that
// shows; returns how many it closed.
int BoxesClosedDuring(const std::function<void()>& action);

// Waits until a top-level window named name that is not among before has come and is shown;
// returns it, or 0 when none came within the time.
Window WaitForNewTopLevel(const testing_x11::Probe& probe, const std::vector<Window>& before, const std::string& name,
                          int timeoutMs = 5000);
// The top-level windows that are not among before.
std::vector<Window> NewTopLevels(const testing_x11::Probe& probe, const std::vector<Window>& before);
// Waits until the window has the input focus.
bool WaitForFocus(const testing_x11::Probe& probe, Window window, int timeoutMs = 5000);
// Waits until the window is no longer on the screen (asks only the root for its children).
bool WaitUntilGone(const testing_x11::Probe& probe, Window window, int timeoutMs = 5000);
// Dismisses the box as a user would: a key to it (waiting for its focus first) or its close box.
void Dismiss(const testing_x11::Probe& probe, Window box, Dismissal how);

// Whether the block shows the red error sign somewhere.
bool ShowsErrorSign(const testing_x11::Block& block);
// The box's pixels once it has finished painting: its error sign shows and the same read comes
// three times running. Empty when that does not happen within the time.
testing_x11::Block SettledContents(const testing_x11::Probe& probe, Window box, int timeoutMs = 5000);

}  // namespace command_test
