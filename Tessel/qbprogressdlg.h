#pragma once
// The busy dialog: a borderless window saying "Communicating with
// QuickBooks..." over a progress bar that moves every 2 seconds, and the one
// place where waiting window messages are handled during a long operation.
// Programs reach it only through the four free functions below.

#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/afxcmn.h"

class CQbProgressDlg : public CDialog
{
public:
    enum { IDD = 140 };
    /// Builds the dialog from template 140 and creates its window at once,
    /// modeless; the template's visible style shows it from the start.
    explicit CQbProgressDlg(CWnd* pParent = NULL);
    virtual ~CQbProgressDlg();

    /// Starts (SW_SHOW) or stops the bar, then shows the window with nCmdShow.
    void Show(int nCmdShow);

    CProgressCtrl m_progress;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};

/// The program's one busy dialog, null until the first ShowProgressDlg.
extern CQbProgressDlg* g_pProgressDlg;

/// Creates the dialog on first use, shows it, starts the bar and pumps once.
void ShowProgressDlg();
/// Hides the dialog and stops the bar; nothing before the first show.
void HideProgressDlg();
/// While the dialog is visible: handles every waiting message, then the
/// application's idle processing. Otherwise nothing.
void PumpWaitingMessages();
/// Deletes the dialog with its window.
void DestroyProgressDlg();
