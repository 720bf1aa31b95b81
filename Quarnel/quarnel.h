#pragma once
// The valuation program's application object: the start-up picture, on the
// first start the agreement and the edition choice, then the main dialog;
// the program ends when the main dialog closes.

#include "Quarnel/stdafx.h"
#include "platform/afxwin/afxwin.h"

class CQuarnelApp : public CWinApp
{
public:
    CQuarnelApp();
    virtual ~CQuarnelApp();

    virtual BOOL InitInstance();

    DECLARE_MESSAGE_MAP()
};

extern CQuarnelApp theApp;

/// Declared beside the application; nothing constructs them.
class CAssemblyComponent
{
public:
    virtual ~CAssemblyComponent() {}
    CString m_strName;
};

class CAssemblyComponentList : public CPtrArray
{
public:
    virtual ~CAssemblyComponentList();
    CAssemblyComponent* GetComponent(INT_PTR nIndex) const;
};
