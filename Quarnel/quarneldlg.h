#pragma once
// The valuation program's main window: the user opens a company file, sees
// its company name and stored valuation dates, chooses the new up-to date
// (and, for a file never valued, the start date) and presses "Process". The
// dialog owns the one valuation document and composes every message the
// user reads in its status text.

#include "Quarnel/stdafx.h"
#include "Quarnel/resource.h"
#include "platform/afxwin/afxwin.h"
#include "platform/afxwin/afxdtctl.h"

class CQuarnelDoc;

class CQuarnelDlg : public CDialog
{
public:
    enum { IDD = IDD_QUARNEL_DIALOG };

    explicit CQuarnelDlg(CWnd* pParent = NULL);
    virtual ~CQuarnelDlg();

    /// Replaces the status text; the valuation run shows its progress here.
    void SetStatusText(const char* pszText);

    CQuarnelDoc* m_pDoc;
    CDateTimeCtrl m_upToDateCtrl;
    CDateTimeCtrl m_startDateCtrl;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnProcess();
    afx_msg void OnBrowse();
    afx_msg void OnFileOpen();
    afx_msg void OnSwitchEdition();
    afx_msg void OnFileExit();
    afx_msg void OnHelpManual();
    afx_msg void OnHelpTutorial();
    afx_msg void OnHelpAbout();
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;

private:
    /// The controls of a valued file: the stored start date as text in the
    /// place of its picker, and the last valued day (or nothing).
    void ShowStoredDates();
    /// "%02d/%02d/%04d" of month, day and year.
    static CString FormatDay(const CTime& t);
};
