#include "x11/connection/x11_error_trap.h"

namespace x11 {

namespace {
ErrorTrap* g_innermost = nullptr;
unsigned long g_strayErrors = 0;
Display* g_recorded = nullptr;  // the connection whose errors are ours

// Waits for the server to handle every request so far, unless it is known to have: when the last
// request sent is the last one the server answered for (a reply, an error or an event carries the
// number), every error of ours has been read and handled already, and a round trip would add
// nothing. A press of Test makes a handful of traps; their round trips were a tenth of its time.
void SyncUnlessDone(Display* display)
{
    if (NextRequest(display) - 1 != LastKnownRequestProcessed(display))
        XSync(display, False);
}
}  // namespace

int RecordError(Display* display, XErrorEvent* event)
{
    // Xlib has one handler for every connection in the process: another connection's errors (a
    // test's, say, on a thread of its own) are not ours to record.
    if (g_recorded == nullptr || display != g_recorded)
        return 0;
    if (g_innermost != nullptr) {
        if (g_innermost->m_errorCode == 0)
            g_innermost->m_errorCode = event->error_code;
    } else {
        ++g_strayErrors;
    }
    return 0;
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display), m_outer(g_innermost)
{
    SyncUnlessDone(m_display);
    g_innermost = this;
}

ErrorTrap::~ErrorTrap()
{
    SyncUnlessDone(m_display);
    g_innermost = m_outer;
}

bool ErrorTrap::Failed()
{
    SyncUnlessDone(m_display);
    return m_errorCode != 0;
}

void InstallErrorHandler()
{
    XSetErrorHandler(RecordError);
}

void RecordErrorsOf(Display* display)
{
    g_recorded = display;
}

unsigned long StrayErrorCount()
{
    return g_strayErrors;
}

}  // namespace x11
