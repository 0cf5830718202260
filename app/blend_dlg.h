#pragma once

#include "afx/afx.h"
#include "tga_header.h"

// The program's one window: a modal dialog whose Test button blends test.tga over the screen.
class CBlendDlg : public CDialog {
public:
    explicit CBlendDlg(CWnd* pParent = nullptr);
    ~CBlendDlg() override;

protected:
    HICON m_hIcon;          // the application icon, shared: not the dialog's to destroy
    TgaHeader m_tgaHeader;  // the header of the last image read; each read zero-fills it first

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTest();

    DECLARE_MESSAGE_MAP()
};
