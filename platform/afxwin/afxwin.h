#pragma once
// The class library's window and application classes over the window system
// (platform/ui): CWnd, CDialog with data exchange, the controls, CWinApp and
// the free Afx functions. A CWnd either created its window (a dialog) or was
// attached to one (DDX_Control); other windows are reached through
// temporary objects that live as long as their window.

#include "platform/afx/afx.h"
#include "platform/afxwin/msgmap.h"
#include "platform/ui/winuser.h"

class CDataExchange;
class CMenu;

class CPoint : public tagPOINT {
 public:
  CPoint() : tagPOINT{0, 0} {}
  CPoint(int initX, int initY) : tagPOINT{initX, initY} {}
};

class CRect : public tagRECT {
 public:
  CRect() : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

class CMenu : public CObject {
 public:
  CMenu() = default;
  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU hMenu);
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  UINT GetMenuItemCount() const;
};

class CDC : public CObject {
 public:
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
};

/// Painting of one WM_PAINT: constructing it validates the window.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(class CWnd* pWnd);
  ~CPaintDC() override = default;

 private:
  HWND m_hWnd;
};

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd() = default;
  /// Destroys a window this object made; lets go of one it was attached to.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  /// The object attached to the window, else a temporary one; null for no window.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd) { return Attach(hWnd); }
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  virtual BOOL DestroyWindow();

  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  CWnd* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  CMenu* GetSystemMenu(BOOL bRevert) const;
  CMenu* GetMenu() const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
  BOOL KillTimer(UINT_PTR nIDEvent);
  void GetClientRect(LPRECT lpRect) const;
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  CWnd* SetFocus();
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  /// Runs DoDataExchange, saving into the members when bSaveAndValidate.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  /// The window system's entry into an attached object.
  static LRESULT Route(void* object, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy();
  /// The default handling of the message being handled now.
  LRESULT Default();

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnClose();
  afx_msg void OnDestroy();

  bool m_bOwnsWindow = false;  // made by Create or DoModal
  friend class CDataExchange;
  DECLARE_MESSAGE_MAP()
};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int nIDC);
};

/// Attaches rControl to the dialog's control nIDC the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  /// Builds the window modeless from the template; shown when the template
  /// carries WS_VISIBLE.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  /// Runs the dialog until EndDialog: IDOK, IDCANCEL or the value given; -1
  /// when the template is missing or the program was asked to quit.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, void* pHandlerInfo = nullptr) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CStatic : public CWnd {
 public:
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HICON SetIcon(HICON hIcon);
};

class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int nCheck);
};

class CEdit : public CWnd {
 public:
  void SetSel(int, int, BOOL = FALSE) {}
};

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  /// Becomes the program's application object (AfxGetApp).
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  CWnd* m_pMainWnd = nullptr;
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  /// The message loop, with idle processing between messages, until WM_QUIT.
  virtual int Run();
  /// Takes one message and handles it; FALSE when it is WM_QUIT.
  virtual BOOL PumpMessage();
  /// TRUE while more idle processing is wanted (for count 0).
  virtual BOOL OnIdle(LONG lCount);
  /// Gives the message to the windows from its target up to the top-level
  /// window (a dialog's keys); TRUE when one of them used it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  void SetRegistryKey(LPCTSTR lpszRegistryKey) { m_pszRegistryKey = lpszRegistryKey; }
  afx_msg void OnHelp();

 protected:
  int m_nExitCode = 0;
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strAppName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxEnableControlContainer();
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
/// The string table's text of that id; FALSE (and empty) when there is none.
BOOL AfxLoadString(UINT nID, CString& rString);
/// The program's main routine: the application object's InitInstance, then
/// its message loop only when that returned TRUE. Called by main() in the
/// afxwin_main library.
int AfxWinMain(int argc, char** argv);

#include "platform/afxwin/afxcmn.h"
#include "platform/afxwin/afxdlgs.h"
