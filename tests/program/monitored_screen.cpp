/*
 * Starts an X server that keeps its framebuffer in a file and reads pixels from there, while a
 * probe draws over an X connection. Settle joins the two paths: it shows a mark through the probe
 * and waits until the file has it.
 */
#include "monitored_screen.h"

#include <cstdint>

#include "program_screen.h"

namespace program_test {

std::unique_ptr<MonitoredScreen> MonitoredScreen::Start(testing_x11::ServerOptions options, std::string& why)
{
    options.framebufferFile = true;
    std::unique_ptr<MonitoredScreen> screen(new MonitoredScreen);
    screen->m_server = testing_x11::XvfbServer::Start(options, why);
    if (screen->m_server == nullptr)
        return nullptr;
    // Needs the running server, which gives the path; on failure the caller gets null and the
    // server goes with screen.
    screen->m_monitor = testing_x11::XvfbFramebuffer::Open(screen->m_server->FramebufferPath(), why);
    if (screen->m_monitor == nullptr)
        return nullptr;
    screen->m_probe = std::make_unique<testing_x11::Probe>(testing_x11::ErrorHandler::IgnoreErrors);
    screen->m_probe->FillRoot(DesktopPattern);
    return screen;
}

testing_x11::Block MonitoredScreen::Read(int x, int y, int width, int height) const
{
    return m_monitor->Read(x, y, width, height);
}

testing_x11::Block MonitoredScreen::ReadAll() const
{
    return m_monitor->Read(0, 0, m_monitor->Width(), m_monitor->Height());
}

bool MonitoredScreen::Settle(int timeoutMs)
{
    // A new count moves and recolours each mark, so an earlier one cannot end the wait: count 1
    // gives x 860 and colour 0x2B3947.
    ++m_marks;
    const std::uint32_t colour = 0x203040u + static_cast<std::uint32_t>(m_marks) * 0x0B0907u;
    const testing_x11::Geometry where{900 - 40 * m_marks, 700, 30, 30};
    m_probe->ShowPatternWindow(where, [&](int, int) { return colour; });
    return m_probe->WaitFor(
        [&] {
            // An empty read counts as not yet there, so the wait goes on.
            const testing_x11::Block mark = Read(where.x + 10, where.y + 10, 1, 1);
            return !mark.pixels.empty() && mark.pixels.front() == colour;
        },
        timeoutMs);
}

}  // namespace program_test
