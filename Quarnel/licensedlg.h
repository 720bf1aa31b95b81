#pragma once
// The agreement dialog of the first start: shows "license.txt" from the
// working folder; "I Accept" ends it with IDOK, everything else with IDCANCEL.

#include "Quarnel/stdafx.h"
#include "Quarnel/resource.h"
#include "platform/afxwin/afxwin.h"

class CLicenseDlg : public CDialog
{
    DECLARE_DYNAMIC(CLicenseDlg)

public:
    enum { IDD = IDD_LICENSE };
    explicit CLicenseDlg(CWnd* pParent = NULL);
    virtual ~CLicenseDlg();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();
    DECLARE_MESSAGE_MAP()
};
