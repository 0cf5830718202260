#include "blend_dlg.h"

#include "overlay_test_command.h"
#include "resource.h"

CBlendDlg::CBlendDlg(CWnd* pParent) : CDialog(IDD_BLEND_DIALOG, pParent)
{
    const LPCSTR iconName = MAKEINTRESOURCEA(IDR_MAINFRAME);
    m_hIcon = LoadIconA(AfxFindResourceHandle(iconName, RT_GROUP_ICON), iconName);
}

CBlendDlg::~CBlendDlg() = default;

void CBlendDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CBlendDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_TEST, OnTest)
END_MESSAGE_MAP()

BOOL CBlendDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    return TRUE;  // the focus goes to the first control with a tab stop
}

// Minimised, the dialog draws its icon in the middle of the client area itself. The divisions
// truncate toward zero, so an area narrower than the icon puts it at a negative position.
void CBlendDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        RECT rect;
        GetClientRect(&rect);
        const int x = (rect.right - rect.left - cxIcon + 1) / 2;
        const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        Default();
    }
}

// The cursor shown while the minimised window is dragged.
HCURSOR CBlendDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CBlendDlg::OnTest()
{
    RunOverlayTestCommand(*this, m_tgaHeader);
}
