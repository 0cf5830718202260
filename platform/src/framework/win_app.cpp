#include "afx/win_app.h"

#include "win/resources.h"

namespace {
CWinApp* g_app = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // The application's own message pump, for programs whose InitInstance returns TRUE. It ends
    // when the main window is gone.
    while (m_pMainWnd != nullptr && IsWindow(m_pMainWnd->m_hWnd)) {
        MSG message;
        GetMessageA(&message, nullptr, 0, 0);
        DispatchMessageA(&message);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

BOOL CWinApp::Enable3dControls()
{
    return TRUE;  // the controls always draw in three dimensions here
}

void CWinApp::OnHelp()
{
    // No help file comes with the program: the command has nothing to open.
}

BOOL AfxEnableControlContainer(void*)
{
    return TRUE;  // there are no embedded controls on this platform to contain
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR)
{
    // The program is one module: its resources are all it has.
    return GetModuleHandleA(nullptr);
}
