// CCmdTarget's message-map search and CWnd: attaching objects to windows,
// routing messages through the maps, and the thin members over Win32.
#include "platform/afxwin/afxwin.h"

#include "platform/ui/ui.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Keeps a message's original arguments while its handler runs, because handlers such as OnTimer
// receive only some of them.
struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The messages being handled, innermost last, for CWnd::Default.
std::vector<CurrentMessage>& current_messages() {
  static std::vector<CurrentMessage> stack;
  return stack;
}

// Owns the wrappers FromHandle makes for windows that have no CWnd of their own. An entry lasts
// until forget_window removes it when its window is destroyed.
std::map<HWND, std::unique_ptr<CWnd>>& temporaries() {
  static std::map<HWND, std::unique_ptr<CWnd>> map;
  return map;
}

std::map<HMENU, std::unique_ptr<CMenu>>& menus() {
  static std::map<HMENU, std::unique_ptr<CMenu>> map;
  return map;
}

void forget_window(HWND hwnd) {
  auto& temps = temporaries();
  auto it = temps.find(hwnd);
  if (it != temps.end()) {
    // The handle is cleared before the erase, so that the wrapper's destructor returns at once and
    // does not act on a window that is already going away.
    it->second->m_hWnd = nullptr;
    temps.erase(it);
  }
}

struct DestroyHookInstaller {
  DestroyHookInstaller() { ui::set_destroy_hook(&forget_window); }
};

// The static local registers the hook once, on the first call; later calls do nothing.
void install_destroy_hook() { static DestroyHookInstaller installer; }

}  // namespace

// Searches the most derived table first, so a derived handler hides a base one, and within a table
// the earlier of two matching entries wins. For WM_COMMAND the code must be equal and the id in
// range: an entry for 100 to 110 takes 105 but not 111. For other messages the code and id are
// ignored.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->pfn; ++e) {
      if (e->nMessage != nMessage) continue;
      if (nMessage == WM_COMMAND && (e->nCode != nCode || nID < e->nID || nID > e->nLastID)) continue;
      return e;
    }
  }
  return nullptr;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  // The null base function ends the chain that AfxFindMessageEntry climbs.
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
  const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!e) return FALSE;
  // The id and code are packed again as WM_COMMAND carries them, because a range entry's thunk
  // reads the id back from the low word. The sender's lParam is not passed on, and the command
  // counts as handled whatever the handler did.
  e->pfn(this, MAKEWPARAM(nID, nCode), 0);
  return TRUE;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  if (!m_hWnd) return;
  HWND hwnd = m_hWnd;
  // Read before Detach, which resets the flag. A window that was merely attached is left alive.
  bool owns = m_bOwnsWindow;
  // Let go first, so that no message of the window's end reaches an object
  // that is half gone.
  Detach();
  if (owns) ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  // The object pointer is untyped, and the cast below is valid only for windows routed through
  // CWnd::Route, so the procedure is compared first.
  if (!w || w->proc != &CWnd::Route) return nullptr;
  return static_cast<CWnd*>(w->object);
}

// Prefers the window's own object and otherwise returns a shared temporary wrapper, the same one
// for each call with that handle. Callers must not delete the wrapper, or keep it beyond the life
// of the window.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!ui::find(hWnd)) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
  install_destroy_hook();
  auto& slot = temporaries()[hWnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    // The handle is set directly rather than with Attach, which would redirect the window's
    // messages to the wrapper. The wrapper does not own the window either.
    slot->m_hWnd = hWnd;
  }
  return slot.get();
}

// From here on the window's messages reach this object through Route. Ownership is not taken: the
// ownership flag stays as it was, and CDialog sets it itself for windows it creates.
BOOL CWnd::Attach(HWND hWndNew) {
  ui::Window* w = ui::find(hWndNew);
  if (!w || m_hWnd) return FALSE;
  w->proc = &CWnd::Route;
  w->object = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (ui::Window* w = ui::find(hwnd)) {
    // A temporary wrapper, or an object since replaced by another Attach, holds the handle without
    // being the window's target; it must not cut off the object that is.
    if (w->object == this) {
      w->proc = nullptr;
      w->object = nullptr;
    }
  }
  m_hWnd = nullptr;
  m_bOwnsWindow = false;
  return hwnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return pParent ? Attach(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID))) : FALSE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

// The entry point for each message of an attached window. The message is pushed for Default before
// the object sees it and popped by a destructor, so the stack stays balanced even when a handler
// throws.
LRESULT CWnd::Route(void* object, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = static_cast<CWnd*>(object);
  auto& stack = current_messages();
  stack.push_back({hwnd, message, wParam, lParam});
  struct Pop {
    ~Pop() { current_messages().pop_back(); }
  } pop;
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  // WM_NCDESTROY is the last message a window gets. The object lets go of the handle before
  // PostNcDestroy, and wnd must not be touched after that call.
  if (message == WM_NCDESTROY) {
    wnd->Detach();
    wnd->PostNcDestroy();  // may delete the object
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Commands go through the virtual OnCommand and OnCmdMsg instead of the direct map search, which
  // lets CDialog pass on to the application what it does not handle itself.
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!e) return FALSE;
  *pResult = e->pfn(this, wParam, lParam);
  return TRUE;
}

// The low word is the id and the high word the notification code: a wParam of 0x00000001 is id 1
// (IDOK) with code 0.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void CWnd::PostNcDestroy() {}

// Gives the innermost message its default handling with the arguments it arrived with, not those a
// handler may have changed. Outside any message it returns 0.
LRESULT CWnd::Default() {
  const auto& stack = current_messages();
  if (stack.empty()) return 0;
  const CurrentMessage& m = stack.back();
  // The fields are passed by value, which matters because a nested message can grow the stack and
  // move the entry m refers to.
  return DefWindowProc(m.message, m.wparam, m.lparam);
}

// These base handlers hand the message to the default procedure, so an override that calls its
// base version gets the normal behaviour, such as WM_CLOSE destroying the window.
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
  ui::Window* w = ui::find(m_hWnd);
  // Reads the stored text directly, so no buffer size cuts it short; without a window the result
  // is empty.
  rString = w ? ui::window_text(*w).c_str() : "";
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

// The result may be a temporary wrapper from FromHandle, so it should be fetched again when needed
// rather than stored.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so a dialog item that does not exist gives an empty string and a length of 0.
  rString.Empty();
  if (CWnd* item = GetDlgItem(nID)) item->GetWindowText(rString);
  return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
  return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      ::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

void CWnd::CenterWindow(CWnd*) {}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// One virtual call serves both directions: TRUE reads the controls into the members, FALSE fills
// the controls. The result is TRUE whatever DoDataExchange did; an override of UpdateData itself
// could return FALSE and so hold CDialog::OnOK back.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// FALSE lets the message go on to translation and dispatch.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Keeps one wrapper per menu handle, so repeated calls return the same object, which the table
// owns. A null handle gives null.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  auto& slot = menus()[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }

// The window counts as painted as soon as this object is constructed, not when it is destroyed.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  if (ui::Window* w = ui::find(m_hWnd)) w->needs_paint = false;
}
