#include "x11/connection/x11_error_trap.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace x11 {

namespace {

// The requests a trap covers: from its first to the one before end, or on while it is open.
struct Span {
    unsigned long first;
    unsigned long end;  // ULONG_MAX while the trap is open
    ErrorTrap* trap;    // null once it has closed
};

// Every open trap, and the closed ones whose errors could still come, in the order they opened.
std::vector<Span>& Spans()
{
    static auto* spans = new std::vector<Span>;
    return *spans;
}

unsigned long g_strayErrors = 0;
Display* g_recorded = nullptr;  // the connection whose errors are ours

// A closed trap's errors have all been read once the server has answered for its last request.
void ForgetAnswered(Display* display)
{
    const unsigned long answered = LastKnownRequestProcessed(display);
    auto& spans = Spans();
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [answered](const Span& s) { return s.trap == nullptr && s.end - 1 <= answered; }),
                spans.end());
}

}  // namespace

int RecordError(Display* display, XErrorEvent* event)
{
    // Xlib has one handler for every connection in the process: another connection's errors (a
    // test's, say, on a thread of its own) are not ours to record.
    if (g_recorded == nullptr || display != g_recorded)
        return 0;
    // The innermost trap that covers the request: the one that opened last before it was sent.
    const Span* owner = nullptr;
    for (const Span& span : Spans())
        if (span.first <= event->serial && event->serial < span.end && (owner == nullptr || span.first >= owner->first))
            owner = &span;
    if (owner == nullptr)
        ++g_strayErrors;
    else if (owner->trap != nullptr && owner->trap->m_errorCode == 0)
        owner->trap->m_errorCode = event->error_code;
    return 0;
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display), m_first(NextRequest(display))
{
    ForgetAnswered(display);
    Spans().push_back({m_first, ULONG_MAX, this});
}

ErrorTrap::~ErrorTrap()
{
    const unsigned long end = NextRequest(m_display);
    auto& spans = Spans();
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        if (it->trap == this) {
            it->trap = nullptr;
            it->end = end;
            break;
        }
    ForgetAnswered(m_display);
}

bool ErrorTrap::Failed()
{
    SyncUnlessDone(m_display);
    return m_errorCode != 0;
}

void SyncUnlessDone(Display* display)
{
    // Errors the connection has read already but not handed to Xlib (xcb read them while it
    // waited for a reply of its own) are taken first: they may be all there is to wait for.
    XEventsQueued(display, QueuedAfterReading);
    if (NextRequest(display) - 1 != LastKnownRequestProcessed(display))
        XSync(display, False);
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
