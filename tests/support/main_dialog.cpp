/*
 * Counts pings and button clicks in a dialog built from an in-memory template, which is registered
 * during static initialisation.
 */
#include "tests/support/main_dialog.h"

#include "platform/ui/resource.h"

namespace testui {

namespace {

const int kMainTemplate = 9102;

const ui::Resources kResources = {
    {{kMainTemplate,
      "Main",
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
      0,
      "MS Shell Dlg",
      8,
      0,
      0,
      200,
      100,
      0,
      {{kGoButton, WC_BUTTON, "Process", 10, 10, 60, 15, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0}}}},
    {},
    {},
    {},
    {},
    {}};
// Has to follow kResources: objects in one source file are initialised in order of definition.
const ui::ResourceRegistration kRegistered(kResources);

}  // namespace

MainDlg::MainDlg() { Create(kMainTemplate); }

LRESULT MainDlg::OnPing(WPARAM, LPARAM) {
  ++pings;
  return 0;
}

void MainDlg::OnGo() {
  ++goes;
  // Calling an empty std::function would throw. The click is already counted when on_go runs.
  if (on_go) on_go();
}

BEGIN_MESSAGE_MAP(MainDlg, CDialog)
ON_MESSAGE(kPing, &MainDlg::OnPing)
ON_BN_CLICKED(kGoButton, &MainDlg::OnGo)
END_MESSAGE_MAP()

}  // namespace testui
