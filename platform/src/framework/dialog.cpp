/*
 * Runs a modal dialog from a template and ties its window to a CDialog. DoModal passes the object
 * along as the init parameter, and DialogProc attaches it on WM_INITDIALOG. From then on messages
 * take CWnd's route, and OnOK or OnCancel ends the dialog with its button's id.
 */
#include "afx/dialog.h"

#include "afx/win_app.h"
#include "win/dialogs.h"
#include "win/resources.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent)
{}

CDialog::~CDialog() = default;

INT_PTR CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    // The window exists and has its controls: attach the object, then let it initialise.
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (dialog == nullptr || !dialog->SubclassWindow(window))
        return TRUE;
    // The result tells the dialog manager whether to set the default focus itself.
    return dialog->OnInitDialog();
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE instance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return DialogBoxParamA(instance, m_lpszTemplateName, owner, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog()
{
    // FALSE means the data goes from the object to the controls.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(m_hWnd, IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(m_hWnd, IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT id, UINT code)
{
    // What the dialog does not handle goes on to the application object.
    if (CWnd::OnCmdMsg(id, code))
        return TRUE;
    // Asked second, so the dialog's own handler for a command wins.
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->OnCmdMsg(id, code) : FALSE;
}
