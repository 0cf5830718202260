#include "x11/x11_error_trap.h"

#include "x11/x11_connection.h"

namespace x11 {

namespace {
ErrorTrap* g_innermost = nullptr;
unsigned long g_strayErrors = 0;
}  // namespace

int RecordError(Display* display, XErrorEvent* event)
{
    // Xlib has one handler for every connection in the process: another connection's errors (a
    // test's, say, on a thread of its own) are not ours to record.
    if (!IsOpen() || display != Open().display)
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
    XSync(m_display, False);
    g_innermost = this;
}

ErrorTrap::~ErrorTrap()
{
    XSync(m_display, False);
    g_innermost = m_outer;
}

bool ErrorTrap::Failed()
{
    XSync(m_display, False);
    return m_errorCode != 0;
}

void InstallErrorHandler()
{
    XSetErrorHandler(RecordError);
}

unsigned long StrayErrorCount()
{
    return g_strayErrors;
}

}  // namespace x11
