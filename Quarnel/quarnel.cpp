/*
 * Runs the whole program inside InitInstance as one modal dialog after another, with a registry
 * date deciding whether the first-start dialogs appear. The list code at the end deletes the
 * components its array points to.
 */
#include "Quarnel/quarnel.h"

#include "Quarnel/editiondlg.h"
#include "Quarnel/licensedlg.h"
#include "Quarnel/quarneldlg.h"
#include "Quarnel/registry.h"
#include "Quarnel/startupdlg.h"

BEGIN_MESSAGE_MAP(CQuarnelApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuarnelApp::CQuarnelApp()
{
}

CQuarnelApp::~CQuarnelApp()
{
}

CQuarnelApp theApp;

BOOL CQuarnelApp::InitInstance()
{
    CWinApp::InitInstance();

    CStartupDlg dlgStartup(NULL);
    dlgStartup.DoModal();

    // "InstallDate" marks that the agreement was accepted and an edition
    // chosen once; its value is not used.
    CTime* pInstallDate = GetRegDate("InstallDate");
    if (pInstallDate != NULL) {
        delete pInstallDate;
    } else {
        CLicenseDlg dlgLicense(NULL);
        if (dlgLicense.DoModal() != IDOK)
            return FALSE;
        CEditionDlg dlgEdition("QB_Pro", NULL);
        if (dlgEdition.DoModal() != IDOK)
            return FALSE;
        SetRegValue("Edition", dlgEdition.GetEdition());
        // Written last, so a first start cancelled in either dialog asks for both again next time.
        SetRegDate("InstallDate", CTime::GetCurrentTime());
    }

    CQuarnelDlg dlg(NULL);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = NULL;
    // FALSE keeps MFC from entering the application's message loop, so the program ends here.
    return FALSE;
}

CAssemblyComponentList::~CAssemblyComponentList()
{
    // CPtrArray holds bare pointers; RemoveAll alone would drop them without deleting the objects.
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete static_cast<CAssemblyComponent*>(GetAt(i));
    RemoveAll();
}

CAssemblyComponent* CAssemblyComponentList::GetComponent(INT_PTR nIndex) const
{
    return static_cast<CAssemblyComponent*>(GetAt(nIndex));
}
