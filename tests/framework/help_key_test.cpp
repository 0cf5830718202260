// F1 in the dialog is the framework's help command, and it reaches the application's map.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <thread>

#include "afx/afx.h"
#include "blend_dlg.h"
#include "x11_probe.h"
#include "one_xvfb_server.h"

namespace {

// One server for the binary: the platform opens its display once per process and keeps it.
class OneServer : public testing_x11::OneXvfbServer {
public:
    void SetUp() override
    {
        OneXvfbServer::SetUp();
        if (!testing::Test::HasFatalFailure())
            GetSystemMetrics(SM_CXSCREEN);  // the platform's connection first, with its error handler
    }
};
testing::Environment* const g_server = testing::AddGlobalTestEnvironment(new OneServer);

class HelpCountingApp : public CWinApp {
public:
    HelpCountingApp() : CWinApp(nullptr) {}
    void OnCountHelp() { ++helpRequests; }
    int helpRequests = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HelpCountingApp, CWinApp)
    ON_COMMAND(ID_HELP, OnCountHelp)
END_MESSAGE_MAP()

TEST(HelpKey, F1InTheDialogRunsTheApplicationsHelpCommand)
{
    HelpCountingApp app;
    CBlendDlg dialog;
    bool shown = false;
    std::thread user([&] {
        testing_x11::Probe probe;
        shown = probe.WaitFor([&] {
            const auto found = probe.FindTopLevels("Quarrin");
            return found.size() == 1 && probe.IsShown(found[0]) && probe.FocusWindow() == found[0];
        });
        probe.Key(XK_F1);
        probe.Key(XK_F1);
        probe.Key(XK_Escape);  // handled after both F1s: input is taken in order
    });
    const INT_PTR result = dialog.DoModal();
    user.join();
    ASSERT_TRUE(shown);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(app.helpRequests, 2);
}

// A dialog whose template the program does not have is not made; DoModal says -1 and the reason
// goes where a person will see it.
TEST(MissingTemplate, DoModalReturnsMinusOneAndSaysWhy)
{
    CDialog dialog(999);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quarrin: cannot make a dialog: the program has no dialog template of that id\n");
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
