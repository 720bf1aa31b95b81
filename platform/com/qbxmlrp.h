#pragma once
// The qbXML request processor as its callers see it (what a type-library
// import would give): the dual interface, its class, and the open modes. The
// processor itself is an in-process server found through CoCreateInstance.

#include "platform/com/com.h"

/// How BeginSession asks for the company file.
enum QBFileMode {
  qbFileOpenSingleUser = 0,
  qbFileOpenMultiUser = 1,
  qbFileOpenDoNotCare = 2,
};

inline constexpr CLSID CLSID_RequestProcessor = {
    0x45F5708E, 0x3B43, 0x4FA8, {0xBE, 0x7E, 0xA5, 0xF1, 0x84, 0x92, 0x14, 0xCB}};
inline constexpr IID IID_IQbRequestProcessor = {
    0x3B635BF7, 0x6DA9, 0x46C8, {0xA1, 0xF6, 0xF0, 0xC9, 0x3F, 0x10, 0xD5, 0x2F}};

// The slots after IUnknown and IDispatch, in the interface's order.
struct IQbRequestProcessor : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR inputRequest, BSTR* outputResponse) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenConnection(BSTR appID, BSTR appName) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseConnection() = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginSession(BSTR qbFileName, int reqFileMode, BSTR* pTicket) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndSession(BSTR ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentCompanyFileName(BSTR ticket, BSTR* pFileName) = 0;

 protected:
  ~IQbRequestProcessor() = default;
};
