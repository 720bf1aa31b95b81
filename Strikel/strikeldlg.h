#pragma once
// The removal tool's main dialog: the user picks a company file, sees its
// company name and stored valuation dates, chooses the full or the period
// removal and presses "Process"; the outcome shows in the status text. The
// About box hangs off the system menu.

#include "Strikel/stdafx.h"
#include "Strikel/resource.h"

class CStrikelDoc;

class CAboutDlg : public CDialog
{
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();

protected:
    DECLARE_MESSAGE_MAP()
};

class CStrikelDlg : public CDialog
{
public:
    enum { IDD = IDD_STRIKEL_DIALOG };
    explicit CStrikelDlg(CWnd* pParent = NULL);
    virtual ~CStrikelDlg();

    void SetStatusText(const char* pszText);

    HICON m_hIcon;
    CStrikelDoc* m_pDoc;
    CDateTimeCtrl m_dateCtrl;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnProcess();
    afx_msg void OnBrowse();
    afx_msg void OnRemovePeriod();
    afx_msg void OnRemoveAll();
    DECLARE_MESSAGE_MAP()

private:
    void EnablePeriodControls(BOOL bEnable);
    void EnableRemoval(BOOL bAll, BOOL bPeriod);
    CString FormatDay(const CTime& day);
};
