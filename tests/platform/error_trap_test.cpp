// The error trap tells its errors by the number of the request that failed: an error of a request
// sent before the trap opened is not its own, one of a trap already closed is dropped when it
// comes, neither blamed on the trap open then nor counted as a stray, and an outer trap keeps the
// errors of its own requests around an inner one. Opening and closing a trap sends nothing: only
// Failed() waits. Each case runs in a child process with a connection of its own.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

#include "run_in_child.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "xvfb_server.h"

namespace {

// A request the server refuses (BadWindow): mapping a window that is gone.
void RefusedRequest(const x11::Connection& c)
{
    const Window window = XCreateSimpleWindow(c.display, c.root, 0, 0, 4, 4, 0, 0, 0);
    XDestroyWindow(c.display, window);
    XMapWindow(c.display, window);
}

// A request the server takes.
void AcceptedRequest(const x11::Connection& c)
{
    XNoOp(c.display);
}

// Exit statuses of the children.
constexpr int kAsExpected = 0;

class ErrorTrap : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_server = testing_x11::XvfbServer::Start({}, why);
        ASSERT_NE(m_server, nullptr) << why;
    }
    // body's status, run in a child whose platform connection is its own.
    static int InChild(const std::function<int(x11::Connection&)>& body)
    {
        return RunInChild([&body] { return body(x11::Open()); }, std::chrono::seconds(20));
    }
    std::unique_ptr<testing_x11::XvfbServer> m_server;
};

TEST_F(ErrorTrap, AnErrorOfARequestSentBeforeItOpenedIsAStray)
{
    EXPECT_EQ(InChild([](x11::Connection& c) {
                  const unsigned long strays = x11::StrayErrorCount();
                  RefusedRequest(c);
                  x11::ErrorTrap trap(c.display);
                  AcceptedRequest(c);
                  if (trap.Failed())
                      return 1;  // blamed on the trap
                  return x11::StrayErrorCount() == strays + 1 ? kAsExpected : 2;
              }),
              kAsExpected)
        << "1: the earlier request's error was the trap's; 2: it was not counted as a stray";
}

TEST_F(ErrorTrap, AnErrorOfItsOwnRequestIsItsOwn)
{
    EXPECT_EQ(InChild([](x11::Connection& c) {
                  const unsigned long strays = x11::StrayErrorCount();
                  x11::ErrorTrap trap(c.display);
                  AcceptedRequest(c);
                  RefusedRequest(c);
                  AcceptedRequest(c);
                  if (!trap.Failed())
                      return 1;
                  return x11::StrayErrorCount() == strays ? kAsExpected : 2;
              }),
              kAsExpected)
        << "1: the trap missed its request's error; 2: the error was counted as a stray too";
}

TEST_F(ErrorTrap, AnErrorOfAClosedTrapComingLaterIsDroppedQuietly)
{
    EXPECT_EQ(InChild([](x11::Connection& c) {
                  const unsigned long strays = x11::StrayErrorCount();
                  {
                      x11::ErrorTrap closed(c.display);
                      RefusedRequest(c);
                  }  // closed before the server has answered
                  x11::ErrorTrap next(c.display);
                  AcceptedRequest(c);
                  if (next.Failed())
                      return 1;
                  return x11::StrayErrorCount() == strays ? kAsExpected : 2;
              }),
              kAsExpected)
        << "1: the closed trap's error was blamed on the next one; 2: it was counted as a stray";
}

TEST_F(ErrorTrap, AnOuterTrapKeepsItsErrorsAroundAnInnerOne)
{
    EXPECT_EQ(InChild([](x11::Connection& c) {
                  x11::ErrorTrap outer(c.display);
                  RefusedRequest(c);
                  bool innerFailed = true;
                  {
                      x11::ErrorTrap inner(c.display);
                      AcceptedRequest(c);
                      innerFailed = inner.Failed();
                  }
                  if (innerFailed)
                      return 1;
                  {
                      x11::ErrorTrap inner(c.display);
                      RefusedRequest(c);
                      if (!inner.Failed())
                          return 2;
                  }
                  return outer.Failed() ? kAsExpected : 3;
              }),
              kAsExpected)
        << "1: the outer trap's error was the inner one's; 2: the inner trap missed its own; 3: the outer "
           "trap lost its error";
}

TEST_F(ErrorTrap, OpensAndClosesWithoutARequest)
{
    EXPECT_EQ(InChild([](x11::Connection& c) {
                  AcceptedRequest(c);  // a request the server has not answered for
                  const unsigned long next = NextRequest(c.display);
                  {
                      x11::ErrorTrap trap(c.display);
                  }
                  return NextRequest(c.display) == next ? kAsExpected : 1;
              }),
              kAsExpected)
        << "1: opening or closing the trap sent a request (a round trip to wait for)";
}

}  // namespace
