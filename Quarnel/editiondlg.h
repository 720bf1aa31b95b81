#pragma once
// The edition dialog: which QuickBooks product the company files belong to,
// as one of the texts "QB_Pro", "QB_Premier" and "QBES".

#include "Quarnel/stdafx.h"
#include "Quarnel/resource.h"
#include "platform/afxwin/afxwin.h"

class CEditionDlg : public CDialog
{
    DECLARE_DYNAMIC(CEditionDlg)

public:
    enum { IDD = IDD_EDITION };
    CEditionDlg(const char* pszEdition, CWnd* pParent = NULL);
    virtual ~CEditionDlg();

    /// The edition after the dialog has closed.
    CString GetEdition() const { return m_strEdition; }

    CString m_strEdition;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();
    afx_msg void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()
};
