#pragma once
// A modeless dialog to stand as a program's main window in tests of what the
// busy dialog does to it: it counts the kPing messages it is sent and the
// clicks on its one button (kGoButton), and runs on_go at each click.

#include <functional>

#include "platform/afxwin/afxwin.h"

namespace testui {

constexpr UINT kPing = WM_APP + 1;
constexpr int kGoButton = 1002;

class MainDlg : public CDialog {
 public:
  MainDlg();
  int pings = 0;
  int goes = 0;
  std::function<void()> on_go;

 protected:
  afx_msg LRESULT OnPing(WPARAM, LPARAM);
  afx_msg void OnGo();
  DECLARE_MESSAGE_MAP()
};

}  // namespace testui
