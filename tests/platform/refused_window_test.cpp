// Windows the server refuses to make. A window made alone is checked at once: CreateWindowExA says
// no. A dialog's windows are made together and checked once, at the end: a refusal of any of them
// (the dialog's own window or a control's) makes the dialog fail before it is shown, and nothing
// of it is left on the server, nor any error nobody took. The refusals are stand-ins: this binary
// is linked with --wrap for XCreateWindow, which asks the server for a window of a depth it does
// not have when told to, so that the server answers BadMatch as it would BadAlloc when out of
// memory. Each case runs in a child process with a connection of its own.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

#include "run_in_child.h"
#include "win/message_box.h"
#include "win/window.h"
#include "winapi/dialogs/dialog_manager.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "xvfb_server.h"

namespace {

int g_toRefuse = -1;  // how many more windows are made before one is refused; -1: none

}  // namespace

extern "C" Window __real_XCreateWindow(Display* display, Window parent, int x, int y, unsigned width, unsigned height,
                                       unsigned borderWidth, int depth, unsigned windowClass, Visual* visual,
                                       unsigned long valueMask, XSetWindowAttributes* attributes);

extern "C" Window __wrap_XCreateWindow(Display* display, Window parent, int x, int y, unsigned width, unsigned height,
                                       unsigned borderWidth, int depth, unsigned windowClass, Visual* visual,
                                       unsigned long valueMask, XSetWindowAttributes* attributes)
{
    if (g_toRefuse >= 0 && g_toRefuse-- == 0)
        depth = 7;  // no screen has it
    return __real_XCreateWindow(display, parent, x, y, width, height, borderWidth, depth, windowClass, visual,
                                valueMask, attributes);
}

namespace {

constexpr char kClassName[] = "QuarrinRefusedWindowTest";

// The top-level windows on the screen now.
unsigned TopLevelCount(const x11::Connection& c)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(c.display, c.root, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return count;
}

class RefusedWindow : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        m_server = testing_x11::XvfbServer::Start({}, why);
        ASSERT_NE(m_server, nullptr) << why;
    }
    static int InChild(const std::function<int()>& body) { return RunInChild(body, std::chrono::seconds(20)); }
    std::unique_ptr<testing_x11::XvfbServer> m_server;
};

TEST_F(RefusedWindow, AloneIsNoWindow)
{
    EXPECT_EQ(InChild([] {
                  WNDCLASSA windowClass{};
                  windowClass.lpfnWndProc = DefWindowProcA;
                  windowClass.lpszClassName = kClassName;
                  if (!RegisterClassA(&windowClass))
                      return 1;
                  const unsigned long strays = x11::StrayErrorCount();
                  g_toRefuse = 0;
                  HWND window = CreateWindowExA(0, kClassName, "refused", WS_CAPTION, 0, 0, 100, 50, nullptr, nullptr,
                                                nullptr, nullptr);
                  if (window != nullptr)
                      return 2;
                  g_toRefuse = -1;
                  HWND made = CreateWindowExA(0, kClassName, "made", WS_CAPTION, 0, 0, 100, 50, nullptr, nullptr,
                                              nullptr, nullptr);
                  if (made == nullptr)
                      return 3;
                  DestroyWindow(made);
                  XSync(x11::Open().display, False);
                  return x11::StrayErrorCount() == strays ? 0 : 4;
              }),
              0)
        << "1: no class; 2: the refused window has a handle; 3: the next window was refused too; 4: errors nobody "
           "took";
}

// The message box is a dialog the platform makes from a template of its own: the box's window,
// its text, its button.
class RefusedDialogWindow : public RefusedWindow, public testing::WithParamInterface<int> {};

TEST_P(RefusedDialogWindow, MakesTheDialogFailBeforeItIsShown)
{
    const int refused = GetParam();
    EXPECT_EQ(InChild([refused] {
                  const x11::Connection& c = x11::Open();
                  const unsigned long strays = x11::StrayErrorCount();
                  const unsigned before = TopLevelCount(c);
                  g_toRefuse = refused;
                  // Returns at once: a box that was shown would wait here for a press nobody makes.
                  const int answer = MessageBoxA(nullptr, "A box the server refuses", nullptr, MB_OK);
                  g_toRefuse = -1;
                  if (answer != 0)
                      return 1;
                  if (!ADialogCouldNotBeMade())
                      return 2;
                  XSync(c.display, False);
                  if (TopLevelCount(c) != before)
                      return 3;
                  return x11::StrayErrorCount() == strays ? 0 : 4;
              }),
              0)
        << "1: the box ran; 2: the failure was not told; 3: a window of it was left; 4: errors nobody took";
}

INSTANTIATE_TEST_SUITE_P(Which, RefusedDialogWindow, testing::Values(0, 1), [](const testing::TestParamInfo<int>& p) {
    return p.param == 0 ? std::string("TheDialogsOwn") : std::string("AControls");
});

}  // namespace
