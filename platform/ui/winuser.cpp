// The Win32 window, message and dialog functions over the window system.
#include "platform/ui/winuser.h"

#include "platform/ui/backend.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>

namespace {

// Menus are handed out as the HWND of the window they belong to, marked in
// the low bit: the only menus the programs touch are a dialog's own.
HMENU system_menu_handle(HWND hwnd) { return reinterpret_cast<HMENU>(reinterpret_cast<std::uintptr_t>(hwnd) | 1); }

ui::Window* window_of_menu(HMENU menu) {
  return ui::find(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(menu) & ~std::uintptr_t(1)));
}

int copy_text(const std::string& text, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), max - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

}  // namespace

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return ui::send(hWnd, Msg, wParam, lParam); }

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !ui::find(hWnd)) return FALSE;
  ui::post(hWnd, Msg, wParam, lParam);
  return TRUE;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
  return ui::peek(lpMsg, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND, UINT, UINT) {
  if (!ui::get(lpMsg)) {
    // Nobody can ever give input (headless, nothing driving it): the
    // program is asked to end as if its last window had closed.
    *lpMsg = MSG{};
    lpMsg->message = WM_QUIT;
    return FALSE;
  }
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg->message == WM_KEYDOWN && lpMsg->wParam == VK_SPACE) {
    ui::post(lpMsg->hwnd, WM_CHAR, ' ', 0);
    return TRUE;
  }
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) { return ui::dispatch(*lpMsg); }

void PostQuitMessage(int nExitCode) { ui::post_quit(nExitCode); }

BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (ui::dialog_message(hDlg, *lpMsg)) return TRUE;
  return FALSE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return ui::default_proc(hWnd, Msg, wParam, lParam);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  return ui::set_timer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) { return ui::kill_timer(hWnd, uIDEvent) ? TRUE : FALSE; }

DWORD GetTickCount() { return static_cast<DWORD>(ui::now()); }

SHORT GetKeyState(int nVirtKey) { return nVirtKey == VK_SHIFT && ui::shift_down() ? static_cast<SHORT>(0x8000) : 0; }

BOOL IsWindow(HWND hWnd) { return ui::find(hWnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hWnd) { return ui::effectively_visible(hWnd) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  ui::Window* w = ui::find(hWnd);
  if (!w) return FALSE;
  BOOL was_disabled = w->enabled ? FALSE : TRUE;
  if (w->enabled != (bEnable != FALSE)) {
    w->enabled = bEnable != FALSE;
    ui::send(hWnd, WM_ENABLE, static_cast<WPARAM>(bEnable != FALSE), 0);
    ui::invalidate(hWnd);
  }
  return was_disabled;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  ui::Window* w = ui::find(hWnd);
  if (!w) return FALSE;
  BOOL was_visible = w->visible ? TRUE : FALSE;
  bool show = nCmdShow != SW_HIDE;
  if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE) {
    w->minimized = true;
  } else if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL) {
    w->minimized = false;
  }
  if (w->visible != show) {
    w->visible = show;
    ui::send(hWnd, WM_SHOWWINDOW, static_cast<WPARAM>(show), 0);
  }
  bool activates =
      nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_HIDE && nCmdShow != SW_SHOWMINNOACTIVE;
  if (activates && !(w->style & WS_CHILD)) ui::bring_to_top(hWnd);
  ui::invalidate(hWnd);
  return was_visible;
}

BOOL IsIconic(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
  if (!ui::find(hWnd)) return FALSE;
  ui::destroy_window(hWnd);
  return TRUE;
}

HWND GetParent(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) { return ui::child_by_id(hDlg, nIDDlgItem); }

int GetDlgCtrlID(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w ? w->id : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!ui::find(hWnd)) return FALSE;
  return static_cast<BOOL>(ui::send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")));
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  ui::Window* w = ui::find(hWnd);
  return copy_text(w ? ui::window_text(*w) : "", lpString, nMaxCount);
}

int GetWindowTextLengthA(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w ? static_cast<int>(ui::window_text(*w).size()) : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  return SetWindowTextA(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(hDlg, nIDDlgItem), lpString, cchMax));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ui::Window* d = ui::find(hDlg);
  if (!d) return FALSE;
  for (HWND child : d->children) {
    ui::Window* c = ui::find(child);
    if (c->id >= nIDFirstButton && c->id <= nIDLastButton) {
      c->checked = c->id == nIDCheckButton;
      ui::invalidate(child);
    }
  }
  return TRUE;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (!button) return FALSE;
  ui::send(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  ui::Window* b = ui::find(GetDlgItem(hDlg, nIDButton));
  return b && b->checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  ui::Window* d = ui::find(hDlg);
  if (!d) return FALSE;
  d->ended = true;
  d->result = nResult;
  // A modal loop takes the window down; a modeless dialog just goes out of sight.
  if (!d->modal) ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

HWND SetFocus(HWND hWnd) {
  HWND old = GetFocus();
  if (ui::find(hWnd)) ui::set_focus(hWnd);
  return old;
}

HWND GetFocus() {
  ui::Window* top = ui::find(ui::active_window());
  return top ? (top->focus ? top->focus : top->handle) : nullptr;
}

HWND GetActiveWindow() { return ui::active_window(); }

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  ui::Window* w = ui::find(hWnd);
  if (!w || !lpRect) return FALSE;
  // Dialog units at the 8-point font's base units, 6 by 13 pixels per 4 by 8.
  *lpRect = RECT{0, 0, w->cx * 6 / 4, w->cy * 13 / 8};
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  if (!ui::find(hWnd)) return FALSE;
  ui::invalidate(hWnd);
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  ui::Window* top = ui::find(ui::top_level_of(hWnd));
  if (!top) return FALSE;
  if (top->needs_paint && top->visible) {
    top->needs_paint = false;
    ui::send(top->handle, WM_PAINT, 0, 0);
  }
  return TRUE;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    default: return 0;
  }
}

BOOL DrawIcon(HDC, int, int, HICON hIcon) { return hIcon ? TRUE : FALSE; }

HMENU GetSystemMenu(HWND hWnd, BOOL) {
  ui::Window* w = ui::find(hWnd);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  return system_menu_handle(hWnd);
}

HMENU GetMenu(HWND hWnd) {
  ui::Window* w = ui::find(hWnd);
  return w && !w->menu.empty() ? reinterpret_cast<HMENU>(hWnd) : nullptr;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  ui::Window* w = window_of_menu(hMenu);
  if (!w || !(reinterpret_cast<std::uintptr_t>(hMenu) & 1)) return FALSE;
  if (uFlags & MF_SEPARATOR) {
    w->system_menu.push_back({0, ""});
  } else {
    w->system_menu.push_back({static_cast<int>(uIDNewItem), lpNewItem ? lpNewItem : ""});
  }
  ui::invalidate(w->handle);
  return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
  ui::Window* w = window_of_menu(hMenu);
  if (!w) return -1;
  if (reinterpret_cast<std::uintptr_t>(hMenu) & 1) return static_cast<int>(w->system_menu.size());
  return static_cast<int>(w->menu.size());
}

HICON LoadIconA(HINSTANCE, LPCSTR lpIconName) {
  auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(lpIconName));
  if (id <= 0 || id > 0xFFFF || !ui::find_icon(id)) return nullptr;
  // An icon's handle is its resource id: nothing is drawn from it.
  return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id));
}

int LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  const std::string* text = ui::find_string(static_cast<int>(uID));
  return text ? copy_text(*text, lpBuffer, cchBufferMax) : copy_text("", lpBuffer, cchBufferMax);
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return ui::backend().message_box(hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR, INT nShowCmd) {
  if (!lpFile) return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(SE_ERR_FNF));
  int result = ui::backend().shell_execute(lpOperation ? lpOperation : "open", lpFile, lpParameters ? lpParameters : "",
                                           nShowCmd);
  return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(result));
}

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
