/*
 * Starts a timer when the dialog opens and ends the dialog through OnOK at the first tick.
 */
#include "Quarnel/startupdlg.h"

#define STARTUP_TIMER 18
// In milliseconds, as SetTimer takes it.
#define STARTUP_PERIOD 5000

CStartupDlg::CStartupDlg(CWnd* pParent) : CDialog(CStartupDlg::IDD, pParent), m_nTimer(0)
{
}

CStartupDlg::~CStartupDlg()
{
}

void CStartupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CStartupDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CStartupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nTimer = SetTimer(STARTUP_TIMER, STARTUP_PERIOD, NULL);
    return TRUE;
}

void CStartupDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == STARTUP_TIMER) {
        // Stopped before the dialog ends, so that no further tick calls OnOK again.
        KillTimer(m_nTimer);
        OnOK();
    }
    CDialog::OnTimer(nIDEvent);
}
