#pragma once

// The application object and the start-up that runs it.

#include "afx/cmd_target.h"
#include "afx/wnd.h"

// The framework's help command.
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp : public CCmdTarget {
public:
    // The one application object of the process; null or a name.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // Called once at start-up. TRUE runs the message pump; FALSE ends the program at once.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Three-dimensional drawing for the controls; they always draw so here. TRUE.
    BOOL Enable3dControls();
    // The help command: there is no help file, so there is nothing to show.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 0;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();

// The framework's main: sets up the application object with the four start-up values, calls
// InitInstance once, runs the pump only if that says TRUE, and returns the exit code.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Control containment for embedded controls; there are none on this platform. TRUE.
BOOL AfxEnableControlContainer(void* occManager = nullptr);

// The module that holds the resource: the program's own.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
