#include "blend_app.h"

#include "blend_dlg.h"

BEGIN_MESSAGE_MAP(CBlendApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CBlendApp::CBlendApp() : CWinApp(nullptr) {}

CBlendApp::~CBlendApp() = default;

// The one application object.
CBlendApp theApp;

BOOL CBlendApp::InitInstance()
{
    AfxEnableControlContainer(nullptr);
    Enable3dControls();

    {
        CBlendDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();  // OK and Cancel end the program alike
    }

    // The dialog has closed: no message pump, the program ends.
    return FALSE;
}
