// The framework's start-up: InitInstance once, no message pump after FALSE, and the exit code.

#include <gtest/gtest.h>

#include "afx/afx.h"

namespace {

// Checks which of the application's virtual methods start-up calls, and whose result becomes the
// exit code. The recording application counts its calls and returns a fixed number from each
// ending, 5 from Run and 7 from ExitInstance, so the exit code alone tells which path was taken.
// Its Run replaces the real pump and returns at once, so no test waits for messages.
class RecordingApp : public CWinApp {
public:
    explicit RecordingApp(BOOL start) : CWinApp(nullptr), m_start(start) {}
    BOOL InitInstance() override
    {
        ++initInstanceCalls;
        return m_start;
    }
    int Run() override
    {
        ++runCalls;
        return 5;
    }
    int ExitInstance() override
    {
        ++exitInstanceCalls;
        return 7;
    }
    int initInstanceCalls = 0, runCalls = 0, exitInstanceCalls = 0;

private:
    BOOL m_start;
};

TEST(AfxWinMain, AfterFalseItRunsNoPumpAndReturnsTheExitCode)
{
    RecordingApp app(FALSE);
    // AfxWinMain is handed no application object, so the test stops here unless the registered one
    // is this local.
    ASSERT_EQ(AfxGetApp(), &app);
    char commandLine[] = "ignored arguments";
    const HINSTANCE module = GetModuleHandleA(nullptr);
    EXPECT_EQ(AfxWinMain(module, nullptr, commandLine, SW_SHOWDEFAULT), 7);
    EXPECT_EQ(app.initInstanceCalls, 1);
    EXPECT_EQ(app.runCalls, 0);
    EXPECT_EQ(app.exitInstanceCalls, 1);
    // The four start-up values reach the application unchanged.
    EXPECT_EQ(app.m_hInstance, module);
    EXPECT_EQ(app.m_lpCmdLine, commandLine);
    EXPECT_EQ(app.m_nCmdShow, SW_SHOWDEFAULT);
}

TEST(AfxWinMain, AfterTrueItRunsThePump)
{
    RecordingApp app(TRUE);
    char commandLine[] = "";
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT), 5);
    EXPECT_EQ(app.initInstanceCalls, 1);
    EXPECT_EQ(app.runCalls, 1);
}

TEST(CWinApp, IsTheProcesssApplicationObjectWhileItLives)
{
    {
        RecordingApp app(FALSE);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.m_pszAppName, nullptr);
        EXPECT_TRUE(app.Enable3dControls());
        EXPECT_TRUE(AfxEnableControlContainer(nullptr));
    }
    // The inner block has destroyed app by now, so null shows that destruction withdraws the
    // registration instead of leaving a dangling pointer.
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
