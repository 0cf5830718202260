// A time stamp of the server's, asked for through a window: it comes back at once, a real one for
// a window that reports its property changes and none for a window that is gone or reports
// nothing. Each case runs in a child process of its own with a bound: one that waits for an
// event that never comes would otherwise hang the test for good.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>

#include "run_in_child.h"
#include "x11/connection/x11_connection.h"
#include "x11/windows/x11_input_focus.h"
#include "xvfb_server.h"

namespace {

enum class Target { Reporting, Silent, Destroyed };

struct TimeCase {
    const char* name;
    Target target;
    bool stamped;  // a real time stamp is expected, not CurrentTime
};

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << c.name;
}

const TimeCase kCases[] = {
    {"AWindowThatReportsPropertyChanges", Target::Reporting, true},
    {"AWindowThatReportsNothing", Target::Silent, false},
    {"AWindowThatIsGone", Target::Destroyed, false},
};

class ServerTime : public testing::TestWithParam<TimeCase> {};

// What the child says.
constexpr int kAsExpected = 0, kWrongAnswer = 1, kOtherEventLost = 2;

TEST_P(ServerTime, AnswersAtOnce)
{
    std::string why;
    auto server = testing_x11::XvfbServer::Start({}, why);
    ASSERT_NE(server, nullptr) << why;
    const TimeCase c = GetParam();
    // The platform's connection is made in the child alone: this process keeps none to share.
    const int status = RunInChild(
        [&c] {
            x11::Connection& connection = x11::Open();
            Display* display = connection.display;
            XSetWindowAttributes attributes{};
            attributes.event_mask = c.target == Target::Silent ? 0 : PropertyChangeMask | StructureNotifyMask;
            const Window window = XCreateWindow(display, connection.root, 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                                CopyFromParent, CWEventMask, &attributes);
            if (c.target == Target::Destroyed)
                XDestroyWindow(display, window);
            // An event that comes before the answer, which must stay queued for the program.
            XMapWindow(display, window);
            XSync(display, False);
            const Time time = x11::ServerTime(window);
            if ((time != CurrentTime) != c.stamped)
                return kWrongAnswer;
            XEvent other;
            if (c.target == Target::Reporting && XCheckTypedWindowEvent(display, window, MapNotify, &other) == False)
                return kOtherEventLost;
            return kAsExpected;
        },
        std::chrono::seconds(10));
    EXPECT_NE(status, -2) << "it waited and was killed after ten seconds";
    EXPECT_NE(status, kWrongAnswer) << (c.stamped ? "no time stamp came back" : "a time stamp came from nowhere");
    EXPECT_NE(status, kOtherEventLost) << "the event that came meanwhile was taken away";
    EXPECT_EQ(status, kAsExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerTime, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TimeCase>& p) { return std::string(p.param.name); });

}  // namespace
