/*
 * Runs a compositing manager for as long as a CompositorProcess lives. The owner of the
 * _NET_WM_CM_S0 selection serves as the signal both ways: Start returns once there is one, and the
 * destructor waits until there is none, so that a later Start doesn't take the old owner for its
 * own.
 */
#include "compositor_process.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process.h"

namespace testing_x11 {

bool WaitForCompositorSelection(bool owned, int timeoutMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < end) {
        // Comparing with owned lets one loop wait for either state.
        reached = (XGetSelectionOwner(display, selection) != 0) == owned;
        if (!reached)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    return reached;
}

std::unique_ptr<CompositorProcess> CompositorProcess::Start(std::string& why)
{
    return Start({"picom", "--backend", "glx", "--config", "/dev/null"}, why);
}

std::unique_ptr<CompositorProcess> CompositorProcess::Start(const std::vector<std::string>& command, std::string& why)
{
    std::unique_ptr<CompositorProcess> compositor(new CompositorProcess);
    // The process id keeps test processes that run side by side from sharing a log. The command
    // must not be empty.
    compositor->m_log = "/tmp/quarrin-" + command.front() + "-" + std::to_string(getpid()) + ".log";
    testing_support::ChildOptions options;
    options.log = compositor->m_log;
    compositor->m_pid = testing_support::SpawnChild(command, options);
    // A missing program is not a negative id: it shows as a selection that stays without an owner
    // for the whole timeout. Returning null then runs the destructor, which ends the child.
    if (compositor->m_pid < 0 || !WaitForCompositorSelection(true)) {
        why = command.front() + " did not start compositing (is its package installed?); see " + compositor->m_log;
        return nullptr;
    }
    return compositor;
}

CompositorProcess::~CompositorProcess()
{
    testing_support::StopChild(m_pid);
    WaitForCompositorSelection(false);
    unlink(m_log.c_str());
}

}  // namespace testing_x11
