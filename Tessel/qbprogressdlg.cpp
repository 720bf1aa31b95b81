#include "Tessel/qbprogressdlg.h"

#include "platform/ui/resource.h"

namespace {

const UINT_PTR kBarTimer = 28;
const UINT kBarPeriod = 2000;
const int kBarLast = 19;
const int IDC_PROGRESS = 1026;

// Both programs carry this same template.
const ui::Resources kBusyResources = {
    {{CQbProgressDlg::IDD,
      "",
      DS_SETFONT | DS_CENTER | WS_POPUP | WS_VISIBLE,
      0,
      "MS Sans Serif",
      8,
      0,
      0,
      251,
      56,
      0,
      {{IDC_STATIC, WC_STATIC, "Communicating with QuickBooks...", 70, 34, 113, 10,
        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0},
       {IDC_PROGRESS, PROGRESS_CLASS, "", 63, 15, 120, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 0}}}},
    {},
    {},
    {},
    {},
    {}};

// The main window this module disabled, to give its input back on hide.
HWND g_hDisabledMain = NULL;

}  // namespace

CQbProgressDlg* g_pProgressDlg = NULL;

BEGIN_MESSAGE_MAP(CQbProgressDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CQbProgressDlg::CQbProgressDlg(CWnd* pParent) : CDialog(CQbProgressDlg::IDD, pParent)
{
    ui::add_resources(kBusyResources);
    Create(CQbProgressDlg::IDD, pParent);
}

CQbProgressDlg::~CQbProgressDlg()
{
}

void CQbProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

void CQbProgressDlg::Show(int nCmdShow)
{
    if (nCmdShow == SW_SHOW) {
        SetTimer(kBarTimer, kBarPeriod, NULL);
        m_progress.SetRange(0, kBarLast);
        m_progress.SetPos(0);
    } else {
        KillTimer(kBarTimer);
    }
    ShowWindow(nCmdShow);
}

void CQbProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (m_progress.GetPos() == kBarLast) {
        m_progress.SetPos(0);
    } else {
        m_progress.SetPos(m_progress.GetPos() + 1);
    }
    CDialog::OnTimer(nIDEvent);
}

void ShowProgressDlg()
{
    // The dialog's window goes with the main window that owns it; a dialog
    // object left without one is made anew rather than shown as nothing.
    if (g_pProgressDlg != NULL && !::IsWindow(g_pProgressDlg->m_hWnd))
        DestroyProgressDlg();
    if (g_pProgressDlg == NULL)
        g_pProgressDlg = new CQbProgressDlg(AfxGetMainWnd());
    g_pProgressDlg->Show(SW_SHOW);
    // While it runs, a click on the main window must not start a second
    // command inside the first one's pumping: the main window takes no input
    // until the dialog hides (repainting and timers still reach it).
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && pMain != g_pProgressDlg && g_hDisabledMain == NULL && pMain->IsWindowEnabled()) {
        pMain->EnableWindow(FALSE);
        g_hDisabledMain = pMain->m_hWnd;
    }
    PumpWaitingMessages();
}

void HideProgressDlg()
{
    if (g_pProgressDlg == NULL)
        return;
    g_pProgressDlg->Show(SW_HIDE);
    if (g_hDisabledMain != NULL) {
        ::EnableWindow(g_hDisabledMain, TRUE);
        g_hDisabledMain = NULL;
    }
}

void PumpWaitingMessages()
{
    if (g_pProgressDlg == NULL || !g_pProgressDlg->IsWindowVisible())
        return;
    CWinApp* pApp = AfxGetApp();
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        if (pApp == NULL) {
            // No application object (a library test): handle the message here.
            ::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE);
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(0);
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        } else if (!pApp->PumpMessage()) {
            // The program's own message loop must still see the quit.
            ::PostQuitMessage(0);
            break;
        }
    }
    if (pApp != NULL) {
        LONG lIdle = 0;
        while (pApp->OnIdle(lIdle++)) {
        }
    }
}

void DestroyProgressDlg()
{
    if (g_hDisabledMain != NULL) {
        ::EnableWindow(g_hDisabledMain, TRUE);
        g_hDisabledMain = NULL;
    }
    delete g_pProgressDlg;
    g_pProgressDlg = NULL;
}
