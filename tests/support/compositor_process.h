#pragma once

// A compositing manager on the test's display: picom with its GL back end, which redraws the
// whole screen at every change anywhere, so drawing on the root is gone at its next frame, or
// another command line. Started with no configuration file of the user's; stopped by the test, or
// by the system with the test.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_x11 {

class CompositorProcess {
public:
    // Starts picom on DISPLAY and waits until it owns _NET_WM_CM_S0 (it composites from then on).
    // Null, with the reason in why, when it does not.
    static std::unique_ptr<CompositorProcess> Start(std::string& why);
    static std::unique_ptr<CompositorProcess> Start(const std::vector<std::string>& command, std::string& why);
    // Stops it and waits until the selection has no owner.
    ~CompositorProcess();
    CompositorProcess(const CompositorProcess&) = delete;
    CompositorProcess& operator=(const CompositorProcess&) = delete;

private:
    CompositorProcess() = default;
    pid_t m_pid = -1;
    std::string m_log;
};

// Whether _NET_WM_CM_S0 of DISPLAY comes to have an owner (owned) or none within the time: a
// compositing manager composites from the moment it owns it.
bool WaitForCompositorSelection(bool owned, int timeoutMs = 10000);

}  // namespace testing_x11
