#include "compositor_process.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process.h"

namespace testing_x11 {

namespace {

// Whether _NET_WM_CM_S0 has the wanted ownership within the time.
bool WaitForSelection(bool owned)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < end) {
        reached = (XGetSelectionOwner(display, selection) != 0) == owned;
        if (!reached)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    return reached;
}

}  // namespace

std::unique_ptr<CompositorProcess> CompositorProcess::Start(std::string& why)
{
    std::unique_ptr<CompositorProcess> compositor(new CompositorProcess);
    compositor->m_log = "/tmp/quarrin-picom-" + std::to_string(getpid()) + ".log";
    testing_support::ChildOptions options;
    options.log = compositor->m_log;
    compositor->m_pid = testing_support::SpawnChild({"picom", "--backend", "glx", "--config", "/dev/null"}, options);
    if (compositor->m_pid < 0 || !WaitForSelection(true)) {
        why = "picom did not start compositing (is the picom package installed?); see " + compositor->m_log;
        return nullptr;
    }
    return compositor;
}

CompositorProcess::~CompositorProcess()
{
    testing_support::StopChild(m_pid);
    WaitForSelection(false);
    unlink(m_log.c_str());
}

}  // namespace testing_x11
