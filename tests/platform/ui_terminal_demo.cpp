// A small program for the terminal test: one dialog with a date picker, a
// button and a status text; the button shows the busy dialog for a few
// seconds while it pumps, as the programs' long operations do. Below them a
// row as the programs have it: a label a little wider than its rectangle, a
// read-only file field and a narrow "..." button that opens the file dialog.
#include "Tessel/qbprogressdlg.h"
#include "platform/afxwin/afxdlgs.h"
#include "platform/ui/resource.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const int kDemoDialog = 500;
const int kDate = 501;
const int kGo = 502;
const int kStatus = 503;
const int kFile = 504;
const int kBrowse = 505;

const ui::Resources kResources = {
    {{kDemoDialog,
      "Terminal Demo",
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
      0,
      "MS Shell Dlg",
      8,
      0,
      0,
      240,
      136,
      510,
      {{IDC_STATIC, WC_STATIC, "Up To Date :", 12, 16, 60, 8, WS_CHILD | WS_VISIBLE, 0},
       {kDate, DATETIMEPICK_CLASS, "", 80, 16, 76, 13, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
       {kGo, WC_BUTTON, "&Go", 172, 16, 48, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
       {IDC_STATIC, WC_BUTTON, "Status", 8, 40, 224, 64, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
       {kStatus, WC_STATIC, "Nothing has run yet. Press Go to start the long work that shows the busy dialog.", 16, 56,
        120, 40, WS_CHILD | WS_VISIBLE, 0},
       {IDC_STATIC, WC_STATIC, "Company File Name :", 12, 112, 60, 10, WS_CHILD | WS_VISIBLE, 0},
       {kFile, WC_EDIT, "", 75, 112, 130, 12,
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, 0},
       {kBrowse, WC_BUTTON, "...", 210, 112, 15, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}}}},
    {{510, {{"&File", {{40001, "&Go"}, {0, ""}, {40002, "E&xit"}}}}}},
    {},
    {},
    {},
    {}};
const ui::ResourceRegistration kRegistered(kResources);

class CDemoDlg : public CDialog {
 public:
  CDemoDlg() : CDialog(kDemoDialog) {}
  CDateTimeCtrl m_date;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kDate, m_date);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_date.SetTime(CTime(2010, 6, 30, 12, 0, 0));
    return TRUE;
  }
  afx_msg void OnGo() {
    SetDlgItemText(kStatus, "Working...");
    ShowProgressDlg();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(7);
    while (std::chrono::steady_clock::now() < end) {
      PumpWaitingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    HideProgressDlg();
    CTime date;
    m_date.GetTime(date);
    CString text;
    text.Format("Done for %02d/%02d/%04d.", date.GetMonth(), date.GetDay(), date.GetYear());
    SetDlgItemText(kStatus, text);
  }
  afx_msg void OnBrowse() {
    CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY, "Company Files (*.qbw)|*.qbw|All Files (*.*)|*.*||", this);
    if (dlg.DoModal() == IDOK) SetDlgItemText(kFile, dlg.GetPathName());
  }
  afx_msg void OnExit() { SendMessage(WM_CLOSE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
ON_BN_CLICKED(kGo, &CDemoDlg::OnGo)
ON_BN_CLICKED(kBrowse, &CDemoDlg::OnBrowse)
ON_COMMAND(40001, &CDemoDlg::OnGo)
ON_COMMAND(40002, &CDemoDlg::OnExit)
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CDemoDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = NULL;
    DestroyProgressDlg();
    return FALSE;
  }
};

CDemoApp theApp;

}  // namespace
