#pragma once

// A private Xvfb as a monitor shows it: the server, its screen file, a probe connection, the
// desktop pattern painted on its root, and a way to wait until the monitor has caught up with
// what was done.

#include <memory>
#include <string>

#include "x11_probe.h"
#include "xvfb_framebuffer.h"
#include "xvfb_server.h"

namespace program_test {

class MonitoredScreen {
public:
    // The screen file is asked for whatever the options say; null, with why, when the server or
    // its screen file cannot be had.
    static std::unique_ptr<MonitoredScreen> Start(testing_x11::ServerOptions options, std::string& why);

    const testing_x11::XvfbServer& Server() const { return *m_server; }
    testing_x11::Probe& Probe() const { return *m_probe; }

    testing_x11::Block Read(int x, int y, int width, int height) const;
    testing_x11::Block ReadAll() const;

    // Waits until the monitor has caught up with everything done so far: a new window of a colour
    // not yet used, far from (100, 100), shows on it. A compositor that draws whole frames has then
    // drawn everything before it too.
    bool Settle(int timeoutMs);

private:
    MonitoredScreen() = default;

    // Declared in the order they start; they end the other way round.
    std::unique_ptr<testing_x11::XvfbServer> m_server;
    std::unique_ptr<testing_x11::XvfbFramebuffer> m_monitor;
    std::unique_ptr<testing_x11::Probe> m_probe;
    int m_marks = 0;
};

}  // namespace program_test
