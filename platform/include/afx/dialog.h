#pragma once

// A dialog object: made from a dialog template in the program's resources and run modally.

#include "afx/wnd.h"

// What DoDataExchange is given: which way data moves between controls and members.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

class CDialog : public CWnd {
public:
    // Records the template for DoModal.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Makes the window from the template, calls OnInitDialog, runs until OnOK or OnCancel ends the
    // dialog, destroys the window, and returns IDOK or IDCANCEL (-1 when the window cannot be made).
    virtual INT_PTR DoModal();
    // Fills the controls from the members; TRUE puts the focus on the first control with a tab stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnCmdMsg(UINT id, UINT code) override;

protected:
    LPCSTR m_lpszTemplateName;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
