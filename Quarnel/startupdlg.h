#pragma once
// The start-up picture: shown at every start, it closes itself after five
// seconds (Enter and Escape close it earlier).

#include "Quarnel/stdafx.h"
#include "Quarnel/resource.h"
#include "platform/afxwin/afxwin.h"

class CStartupDlg : public CDialog
{
public:
    enum { IDD = IDD_STARTUP };
    explicit CStartupDlg(CWnd* pParent = NULL);
    virtual ~CStartupDlg();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    UINT_PTR m_nTimer;
};
