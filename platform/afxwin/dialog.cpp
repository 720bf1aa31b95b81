// CDialog (modal loop, modeless creation, data exchange) and the controls.
#include "platform/afxwin/afxwin.h"

#include "platform/ui/resource.h"
#include "platform/ui/ui.h"

namespace {

// A dialog without a parent of its own is owned by the main window, unless
// it is the main window.
HWND owner_for(CWnd* pParent, const CWnd* self) {
  if (pParent) return pParent->m_hWnd;
  CWnd* main = AfxGetMainWnd();
  // The test against self matters when the main window is itself the dialog being created: it
  // would otherwise be named as its own owner.
  return main && main != self ? main->m_hWnd : nullptr;
}

// Gives the modal loop the same filtering as CWinApp::PumpMessage. Without an application object,
// only the object of the message's top-level window is asked.
BOOL pre_translate(MSG* msg) {
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(msg);
  CWnd* top = CWnd::FromHandlePermanent(ui::top_level_of(msg->hwnd));
  return top && top->PreTranslateMessage(msg);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  const ui::DialogTemplate* tmpl = ui::find_dialog_template(static_cast<int>(nIDTemplate));
  // Refuses an unknown template, and an object that already has a window, whose handle would
  // otherwise be overwritten and lost.
  if (!tmpl || m_hWnd) return FALSE;
  m_nIDTemplate = nIDTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  HWND hwnd = ui::create_dialog(*tmpl, owner_for(m_pParentWnd, this), &CWnd::Route, this);
  // The handle must be stored before WM_INITDIALOG is sent, because OnInitDialog and the data
  // exchange reach the controls through m_hWnd.
  m_hWnd = hwnd;
  m_bOwnsWindow = true;
  SendMessage(WM_INITDIALOG, 0, 0);
  // OnInitDialog may have destroyed the window, which clears m_hWnd, so the checks from here on
  // use the local handle.
  if (::IsWindow(hwnd) && (tmpl->style & WS_VISIBLE)) ::ShowWindow(hwnd, SW_SHOWNORMAL);
  return ::IsWindow(hwnd);
}

// Runs its own message loop until the dialog is ended, its window disappears or WM_QUIT arrives.
// Returns the value given to EndDialog, or -1 when the dialog could not start or stopped without a
// result.
INT_PTR CDialog::DoModal() {
  const ui::DialogTemplate* tmpl = ui::find_dialog_template(static_cast<int>(m_nIDTemplate));
  if (!tmpl || m_hWnd) return -1;
  HWND owner = owner_for(m_pParentWnd, this);
  HWND hwnd = ui::create_dialog(*tmpl, owner, &CWnd::Route, this);
  ui::find(hwnd)->modal = true;
  m_hWnd = hwnd;
  m_bOwnsWindow = true;

  // The owner takes no input while the dialog runs, and gets it back however
  // the loop ends (a test driver's failure ends it with an exception).
  struct Restore {
    CDialog* self;
    HWND hwnd, owner;
    bool owner_disabled;
    ~Restore() {
      // The owner is enabled before the dialog is destroyed, since a disabled window cannot take
      // the activation back.
      if (owner_disabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
      // Detaching clears m_hWnd and the ownership flag, so the same object can run DoModal again
      // and its destructor does not destroy the window a second time.
      if (self->m_hWnd == hwnd) self->Detach();
      if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
  } restore{this, hwnd, owner, false};
  // An owner that was already disabled, say by an outer modal dialog, is left alone and so stays
  // disabled afterwards.
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    restore.owner_disabled = true;
  }

  SendMessage(WM_INITDIALOG, 0, 0);
  INT_PTR result = -1;
  // OnInitDialog may already have called EndDialog; such a dialog is not shown, and the loop
  // returns its result on the first turn.
  if (ui::Window* w = ui::find(hwnd); w && !w->ended) ::ShowWindow(hwnd, SW_SHOWNORMAL);
  for (;;) {
    // Looked up afresh on each turn, because any handler run below may have destroyed the window
    // and left an older pointer dangling.
    ui::Window* w = ui::find(hwnd);
    if (!w) break;
    if (w->ended) {
      result = w->result;
      break;
    }
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Headless with nobody driving: the dialog is cancelled, so that the
      // program can end instead of waiting for ever.
      if (!ui::wait_for_input()) ::EndDialog(hwnd, IDCANCEL);
      continue;
    }
    // The quit message is posted again so that the enclosing loop, such as CWinApp::Run, sees it
    // too and ends. This dialog returns -1.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!pre_translate(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return result;
}

// Does not return from DoModal by itself: the modal loop notices the ended state on its next turn,
// after the current handler has finished.
void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog() {
  // FALSE copies from the members to the controls. An override that skips this base call also
  // skips the first data exchange, and with it any DDX_Control attachment.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open, so the user can correct the input.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Lets the dialog manager handle keys such as Tab, Enter and Esc. TRUE means the message was used
// up and must not be dispatched as well.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return ::IsDialogMessageA(m_hWnd, pMsg); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands a dialog does not handle go on to the application (ID_HELP).
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Goes to the virtual OnInitDialog rather than through the message map, so a derived class
  // overrides it without a map entry.
  if (message == WM_INITDIALOG) {
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

HWND CDataExchange::PrepareCtrl(int nIDC) { return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC); }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // DoDataExchange runs on every UpdateData, in both directions, but a control is attached only
  // the first time; later calls return here.
  if (rControl.m_hWnd) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  ASSERT(control != nullptr);
  rControl.Attach(control);
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) { return hBitmap; }

HICON CStatic::SetIcon(HICON hIcon) { return hIcon; }

int CButton::GetCheck() const { return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }

void CButton::SetCheck(int nCheck) { ::SendMessageA(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0); }

// Both limits travel as 16-bit halves of one lParam; wider values need SetRange32.
void CProgressCtrl::SetRange(short nLower, short nUpper) {
  ::SendMessageA(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
  ::SendMessageA(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  // For PBM_GETRANGE a wParam of TRUE asks for the low limit and FALSE for the high one.
  nLower = static_cast<int>(::SendMessageA(m_hWnd, PBM_GETRANGE, TRUE, 0));
  nUpper = static_cast<int>(::SendMessageA(m_hWnd, PBM_GETRANGE, FALSE, 0));
}

// Returns the position before the change, as PBM_SETPOS does; OffsetPos does likewise, and SetStep
// returns the previous step.
int CProgressCtrl::SetPos(int nPos) {
  return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
}

int CProgressCtrl::GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)); }

int CProgressCtrl::OffsetPos(int nPos) {
  return static_cast<int>(::SendMessageA(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(nPos), 0));
}

int CProgressCtrl::SetStep(int nStep) {
  return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}

int CProgressCtrl::StepIt() { return static_cast<int>(::SendMessageA(m_hWnd, PBM_STEPIT, 0, 0)); }

// When the control has no window, returns GDT_ERROR and leaves timeDest as it was, so callers must
// test the result before using the time.
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  ui::Window* w = ui::find(m_hWnd);
  if (!w) return static_cast<DWORD>(GDT_ERROR);
  const ui::Date& d = w->date;
  timeDest = CTime(d.year, d.month, d.day, d.hour, d.minute, d.second);
  return GDT_VALID;
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew) {
  ui::Window* w = ui::find(m_hWnd);
  if (!w) return FALSE;
  w->date = ui::Date{timeNew.GetYear(), timeNew.GetMonth(),  timeNew.GetDay(),
                     timeNew.GetHour(), timeNew.GetMinute(), timeNew.GetSecond()};
  ui::end_date_typing(*w);  // the program's date replaces whatever was being typed
  ui::invalidate(m_hWnd);
  return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) { return pTimeNew ? SetTime(*pTimeNew) : FALSE; }
