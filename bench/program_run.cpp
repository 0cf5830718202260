/*
 * Runs the benchmarked program as a child process and drives its dialog through the X server. The
 * constructor forks and executes it, and WaitForDialog must succeed before PressDown, because it
 * stores the point that PressDown presses. Release then ends the press and gives the time a
 * measurement starts from.
 */
#include "program_run.h"

#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "child_process.h"
#include "now_ns.h"

namespace bench_x11 {

ProgramRun::ProgramRun(const std::string& folder, const std::string& display)
{
    m_started = NowNs();
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid != 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers a parent that dies after the prctl call; comparing parent ids
    // catches one that died before it.
    if (getppid() != parent || chdir(folder.c_str()) != 0)
        _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    execl(QUARRIN_PROGRAM, QUARRIN_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
}

ProgramRun::~ProgramRun()
{
    testing_support::StopChild(m_pid);
}

std::int64_t ProgramRun::WaitForDialog(const testing_x11::Probe& probe, int boundMs)
{
    Window dialog = 0;
    std::int64_t seen = -1;
    const bool shown = probe.WaitFor(
        [&] {
            const auto found = probe.FindTopLevels("Quarrin");
            dialog = found.size() == 1 ? found.front() : 0;
            const bool ready = dialog != 0 && probe.IsShown(dialog) && probe.Children(dialog).size() == 3;
            // The time is taken inside the condition, so what WaitFor does before returning is not
            // counted.
            if (ready)
                seen = NowNs();
            return ready;
        },
        boundMs);
    if (!shown)
        return -1;
    // Test is the leftmost button.
    int leftmost = 1 << 30;
    for (Window button : probe.Children(dialog)) {
        const testing_x11::Geometry g = probe.GeometryOf(button);
        if (g.x < leftmost) {
            leftmost = g.x;
            // Stores the button's centre: x 10 and width 75 give 47.
            m_testX = g.x + g.width / 2;
            m_testY = g.y + g.height / 2;
        }
    }
    return seen;
}

void ProgramRun::PressDown(const testing_x11::Probe& probe) const
{
    probe.PressButton(m_testX, m_testY);
}

std::int64_t ProgramRun::Release(const testing_x11::Probe& probe) const
{
    const std::int64_t start = NowNs();
    XTestFakeButtonEvent(probe.Connection(), 1, False, CurrentTime);
    // XSync returns once the server has processed the release; start was read before that.
    XSync(probe.Connection(), False);
    return start;
}

}  // namespace bench_x11
