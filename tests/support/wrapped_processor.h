#pragma once
// A request processor in front of the stand-in QuickBooks, for tests and
// benchmarks that must see or steer each request on its way: every call is
// handed on to the stand-in's own processor; a subclass overrides
// ProcessRequest to look at a request before it goes or at the reply after.

#include <utility>

#include "platform/com/com.h"
#include "platform/com/qbxmlrp.h"
#include "qbstandin/processor.h"
#include "tests/support/processor_query.h"

namespace testcom {

class WrappedProcessor : public com::RefCounted<IQbRequestProcessor> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return query_processor(this, riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return inner_->GetTypeInfo(i, l, t); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return inner_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                   UINT* a) override {
    return inner_->Invoke(d, r, l, f, p, v, e, a);
  }
  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
    return inner_->ProcessRequest(ticket, request, response);
  }
  HRESULT STDMETHODCALLTYPE OpenConnection(BSTR id, BSTR name) override { return inner_->OpenConnection(id, name); }
  HRESULT STDMETHODCALLTYPE CloseConnection() override { return inner_->CloseConnection(); }
  HRESULT STDMETHODCALLTYPE BeginSession(BSTR file, int mode, BSTR* ticket) override {
    return inner_->BeginSession(file, mode, ticket);
  }
  HRESULT STDMETHODCALLTYPE EndSession(BSTR ticket) override { return inner_->EndSession(ticket); }
  HRESULT STDMETHODCALLTYPE GetCurrentCompanyFileName(BSTR ticket, BSTR* name) override {
    return inner_->GetCurrentCompanyFileName(ticket, name);
  }

 protected:
  /// Takes over one reference to the stand-in's processor.
  explicit WrappedProcessor(IQbRequestProcessor* inner) : inner_(inner) {}
  ~WrappedProcessor() override { inner_->Release(); }

  IQbRequestProcessor* inner_;
};

/// A class factory's body: makes the stand-in's processor, wraps it in
/// `make(inner)` (a new Wrapper) and answers `iid` of the wrapper.
template <class Make>
HRESULT CreateWrapped(IUnknown* outer, REFIID iid, void** object, Make&& make) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* inner = nullptr;
  HRESULT hr = qbstandin::create_request_processor(outer, IID_IQbRequestProcessor, &inner);
  if (FAILED(hr)) return hr;
  WrappedProcessor* p = std::forward<Make>(make)(static_cast<IQbRequestProcessor*>(inner));
  hr = p->QueryInterface(iid, object);
  p->Release();
  return hr;
}

}  // namespace testcom
