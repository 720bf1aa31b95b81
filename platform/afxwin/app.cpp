// CWinApp, the one application object, its message loop and idle
// processing, and the Afx free functions around it.
#include "platform/afxwin/afxwin.h"

#include "platform/ui/backend.h"
#include "platform/ui/resource.h"
#include "platform/ui/ui.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Holds the one slot that the constructor, the destructor and the Afx functions share; it is null
// before an application object is built and again after it is destroyed.
CWinApp*& the_app() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  if (lpszAppName) m_strAppName = lpszAppName;
  // Points into m_strAppName's own buffer, so changing that string later would leave this pointer
  // stale. Null makes AfxGetAppName fall back on the executable name.
  m_pszAppName = lpszAppName ? static_cast<LPCTSTR>(m_strAppName) : nullptr;
  the_app() = this;
}

CWinApp::~CWinApp() {
  // Clears the slot only if it still names this object, so that a later application object stays
  // registered.
  if (the_app() == this) the_app() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

// Each round starts the idle count at 0 and calls OnIdle while the queue is empty and OnIdle asks
// for more. PumpMessage then waits for a message, which keeps a quiet program from spinning.
int CWinApp::Run() {
  for (;;) {
    MSG msg;
    LONG idle = 0;
    while (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
    }
    if (!PumpMessage()) return ExitInstance();
  }
}

BOOL CWinApp::PumpMessage() {
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT, whose wParam is the code given to PostQuitMessage.
  // ExitInstance hands it on as the result of Run.
  if (!::GetMessageA(&msg, nullptr, 0, 0)) {
    m_nExitCode = static_cast<int>(msg.wParam);
    return FALSE;
  }
  if (!PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return TRUE;
}

// With an empty queue, OnIdle(0) gives TRUE and OnIdle(1) gives FALSE, so idle work gets two calls
// before the loop blocks.
BOOL CWinApp::OnIdle(LONG lCount) { return lCount < 1 ? TRUE : FALSE; }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  for (HWND hwnd = pMsg->hwnd; hwnd;) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) {
      if (wnd->PreTranslateMessage(pMsg)) return TRUE;
    }
    ui::Window* w = ui::find(hwnd);
    // Climbs from the target window through its child parents and stops after the first window
    // without WS_CHILD. For such a window the parent is its owner, which must not filter keys
    // meant for a dialog.
    if (!w || !(w->style & WS_CHILD)) break;
    hwnd = w->parent;
  }
  return FALSE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCE(nIDResource)); }

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIconA(m_hInstance, lpszResourceName); }

// There is no help file: the command is taken and nothing shows.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return the_app(); }

CWnd* AfxGetMainWnd() { return the_app() ? the_app()->m_pMainWnd : nullptr; }

LPCTSTR AfxGetAppName() {
  CWinApp* app = the_app();
  if (app && app->m_pszAppName) return app->m_pszAppName;
  if (app && app->m_pszExeName) return app->m_pszExeName;
  return program_invocation_short_name;
}

HINSTANCE AfxGetInstanceHandle() { return the_app() ? the_app()->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

void AfxEnableControlContainer() {}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBoxA(main ? main->m_hWnd : nullptr, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  AfxLoadString(nIDPrompt, text);
  return AfxMessageBox(text, nType, nIDHelp);
}

// An unknown id empties rString and returns FALSE, so no old text survives a failed load.
BOOL AfxLoadString(UINT nID, CString& rString) {
  const std::string* text = ui::find_string(static_cast<int>(nID));
  rString = text ? text->c_str() : "";
  return text != nullptr;
}

// Needs the application object to exist already, which a global one does by the time main runs.
int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    std::fprintf(stderr, "%s: the program has no application object\n", argc > 0 ? argv[0] : "program");
    return 1;
  }
  if (!app->m_pszExeName) app->m_pszExeName = program_invocation_short_name;
  // Run ends through ExitInstance itself, so ExitInstance is called on both paths, and the back
  // end is shut down after it.
  int code = app->InitInstance() ? app->Run() : app->ExitInstance();
  ui::shutdown_backend();
  return code;
}
