#pragma once
// Message maps: a table per class of the messages it handles, chained to its
// base class's table, and searched from the most derived class down. Each
// entry holds a small function that calls the handler with the message's
// arguments converted to the handler's parameters. Handlers are named as
// member pointers: ON_BN_CLICKED(IDC_PROCESS, &CQuarnelDlg::OnProcess).

#include "platform/afx/afx.h"
#include "platform/ui/winuser.h"

class CCmdTarget;

typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;  // notification code of a WM_COMMAND entry
  UINT nID;    // first and last control or command id of a WM_COMMAND entry
  UINT nLastID;
  AFX_MSGTHUNK pfn;  // null ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

/// The first entry for a message (and, for WM_COMMAND, its code and id),
/// searched from the given map through its bases; null when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);

#define afx_msg

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0, "");           \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

#define AFX_MSG_THUNK_(call)                                            \
  [](CCmdTarget* pTarget_, WPARAM wParam_, LPARAM lParam_) -> LRESULT { \
    (void)wParam_;                                                      \
    (void)lParam_;                                                      \
    ThisClass* pThis_ = static_cast<ThisClass*>(pTarget_);              \
    call;                                                               \
  }

#define ON_COMMAND(id, memberFxn)                                                           \
  { WM_COMMAND, 0, UINT(id), UINT(id), AFX_MSG_THUNK_((pThis_->*(memberFxn))(); return 0) } \
  ,
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                      \
  { WM_COMMAND, 0, UINT(id), UINT(idLast), AFX_MSG_THUNK_((pThis_->*(memberFxn))(UINT(LOWORD(wParam_))); return 0) } \
  ,
#define ON_BN_CLICKED(id, memberFxn)                                                                 \
  { WM_COMMAND, BN_CLICKED, UINT(id), UINT(id), AFX_MSG_THUNK_((pThis_->*(memberFxn))(); return 0) } \
  ,
#define ON_MESSAGE(message, memberFxn) \
  {UINT(message), 0, 0, 0, AFX_MSG_THUNK_(return (pThis_->*(memberFxn))(wParam_, lParam_))},
#define ON_WM_TIMER()                                                                 \
  { WM_TIMER, 0, 0, 0, AFX_MSG_THUNK_(pThis_->OnTimer(UINT_PTR(wParam_)); return 0) } \
  ,
#define ON_WM_SYSCOMMAND()                                                                           \
  { WM_SYSCOMMAND, 0, 0, 0, AFX_MSG_THUNK_(pThis_->OnSysCommand(UINT(wParam_), lParam_); return 0) } \
  ,
#define ON_WM_PAINT()                                                \
  { WM_PAINT, 0, 0, 0, AFX_MSG_THUNK_(pThis_->OnPaint(); return 0) } \
  ,
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, 0, AFX_MSG_THUNK_(return reinterpret_cast<LRESULT>(pThis_->OnQueryDragIcon()))},
#define ON_WM_CLOSE()                                                \
  { WM_CLOSE, 0, 0, 0, AFX_MSG_THUNK_(pThis_->OnClose(); return 0) } \
  ,
#define ON_WM_DESTROY()                                                  \
  { WM_DESTROY, 0, 0, 0, AFX_MSG_THUNK_(pThis_->OnDestroy(); return 0) } \
  ,

/// The base of every class that takes commands: windows and the application.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;
  /// Runs the WM_COMMAND entry of the map for the id and code; FALSE when none.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, void* pHandlerInfo = nullptr);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
