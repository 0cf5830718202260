// F1 in the dialog is the framework's help command, and it reaches the application's map.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <thread>

#include "afx/afx.h"
#include "blend_dlg.h"
#include "x11_probe.h"
#include "xvfb_server.h"

namespace {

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
    std::string why;
    auto server = testing_x11::XvfbServer::Start({}, why);
    ASSERT_NE(server, nullptr) << why;
    GetSystemMetrics(SM_CXSCREEN);  // the platform's connection first, with its error handler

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

}  // namespace
