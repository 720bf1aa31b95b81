#pragma once
// The About box: the program's name and version.

#include "Quarnel/stdafx.h"
#include "Quarnel/resource.h"
#include "platform/afxwin/afxwin.h"

class CAboutDlg : public CDialog
{
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
    virtual ~CAboutDlg();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    DECLARE_MESSAGE_MAP()
};
