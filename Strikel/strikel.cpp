#include "Strikel/strikel.h"

#include "Strikel/strikeldlg.h"

CStrikelApp theApp;

CStrikelApp::CStrikelApp()
{
}

BOOL CStrikelApp::InitInstance()
{
    // The date picker and the busy dialog's progress bar are common controls.
    INITCOMMONCONTROLSEX initCtrls;
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initCtrls);

    CWinApp::InitInstance();

    CStrikelDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is gone; nothing may reach it as the main window any more.
    m_pMainWnd = NULL;

    // No message loop: the program ends with its dialog.
    return FALSE;
}
