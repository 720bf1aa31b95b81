#pragma once
// QueryInterface for a test's own request processor: like the stand-in's, it
// answers for IUnknown and IDispatch with its one interface.

#include "platform/com/com.h"
#include "platform/com/qbxmlrp.h"

namespace testcom {

/// `self`'s answer to QueryInterface(riid, ppv), with a reference added
/// when it is given.
inline HRESULT query_processor(IQbRequestProcessor* self, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IQbRequestProcessor) {
    *ppv = self;
    self->AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

}  // namespace testcom
