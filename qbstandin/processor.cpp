#include "qbstandin/processor.h"

// One object holds at most one connection and, inside it, one session. Every
// failure leaves an error object on the calling thread whose description is
// the request processor's own text, as callers read it with GetErrorInfo.

#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "qbstandin/company.h"
#include "qbstandin/error.h"
#include "qbstandin/session.h"

namespace qbstandin {

namespace {

// No exception leaves a COM method: its caller knows only the HRESULT and the
// error information.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    SetErrorInfo(0, nullptr);  // no stale description from an earlier call
    body();
    return S_OK;
  } catch (const StandInError& e) {
    com::set_error_description(e.what());
    return e.hresult();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    com::set_error_description(e.what());
    return E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

class RequestProcessor final : public com::RefCounted<IQbRequestProcessor> {
 public:
  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IQbRequestProcessor) {
      *ppv = static_cast<IQbRequestProcessor*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

  // IDispatch: the stand-in's callers bind to the vtable, never by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IQbRequestProcessor
  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR inputRequest, BSTR* outputResponse) override {
    if (!outputResponse) return E_POINTER;
    *outputResponse = nullptr;
    return guarded([&] {
      Session& session = checked_session(ticket);
      ++session.request_count;
      for (const Fault& f : session.file->faults()) {
        // A success code cannot stand for a failure; such a fault is no fault.
        if (f.request_number == session.request_count && FAILED(f.hresult)) {
          throw StandInError(f.hresult, f.description.empty() ? hresult_description(f.hresult) : f.description);
        }
      }
      std::string reply = process_request_document(session, com::from_bstr(inputRequest));
      BSTR out = com::to_bstr(reply);
      if (!out) throw std::bad_alloc();
      *outputResponse = out;
    });
  }

  HRESULT STDMETHODCALLTYPE OpenConnection(BSTR /*appID*/, BSTR appName) override {
    return guarded([&] {
      if (connected_) throw processor_error(kConnectionOpen);
      // The application's id and name only gate the connection: nothing later reads them.
      if (com::from_bstr(appName).empty()) throw processor_error(kNoAppName);
      connected_ = true;
    });
  }

  HRESULT STDMETHODCALLTYPE CloseConnection() override {
    return guarded([&] {
      if (!connected_) throw processor_error(kNoConnection);
      if (session_) throw processor_error(kCallInSession);
      connected_ = false;
    });
  }

  HRESULT STDMETHODCALLTYPE BeginSession(BSTR qbFileName, int reqFileMode, BSTR* pTicket) override {
    if (!pTicket) return E_POINTER;
    *pTicket = nullptr;
    return guarded([&] {
      if (!connected_) throw processor_error(kNoConnection);
      if (session_) throw processor_error(kSessionOpen);
      if (reqFileMode != qbFileOpenSingleUser && reqFileMode != qbFileOpenMultiUser &&
          reqFileMode != qbFileOpenDoNotCare)
        throw processor_error(kInvalidParameter);
      std::string path = com::from_bstr(qbFileName);
      if (path.empty()) throw processor_error(kNoFileName);
      for (char& c : path)  // the programs write Windows paths
        if (c == '\\') c = '/';
      std::error_code ec;
      std::filesystem::path full = std::filesystem::absolute(path, ec);
      if (!ec) path = full.lexically_normal().string();
      if (!std::filesystem::is_regular_file(path, ec)) throw processor_error(kCouldNotOpenFile);

      auto file = std::make_unique<CompanyFile>(path);
      // QuickBooks opens a company file only to write it: one the user may
      // only read cannot be opened at all.
      if (file->read_only()) throw processor_error(kCouldNotOpenFile);
      // QuickBooks itself has the file open in multi-user mode: a single-user
      // request cannot be met, a do-not-care (or multi-user) one joins it.
      if (file->settings().multi_user && reqFileMode == qbFileOpenSingleUser) throw processor_error(kModeClash);
      if (reqFileMode == qbFileOpenSingleUser)
        file->lock_single_user();
      else
        file->lock_shared();

      GUID g;
      CoCreateGuid(&g);
      std::string ticket = com::guid_text(g);
      BSTR out = com::to_bstr(ticket);
      if (!out) throw std::bad_alloc();
      session_ = std::make_unique<Session>(std::move(file));
      ticket_ = ticket;
      *pTicket = out;
    });
  }

  HRESULT STDMETHODCALLTYPE EndSession(BSTR ticket) override {
    return guarded([&] {
      checked_session(ticket);
      session_.reset();  // releases the file and its lock
      ticket_.clear();
    });
  }

  HRESULT STDMETHODCALLTYPE GetCurrentCompanyFileName(BSTR ticket, BSTR* pFileName) override {
    if (!pFileName) return E_POINTER;
    *pFileName = nullptr;
    return guarded([&] {
      BSTR out = com::to_bstr(checked_session(ticket).file->path());
      if (!out) throw std::bad_alloc();
      *pFileName = out;
    });
  }

 private:
  ~RequestProcessor() = default;  // a session still open ends with the object

  Session& checked_session(BSTR ticket) {
    if (!connected_) throw processor_error(kNoConnection);
    if (!session_) throw processor_error(kNoSession);
    if (com::from_bstr(ticket) != ticket_) throw processor_error(kBadTicket);
    return *session_;
  }

  bool connected_ = false;
  std::unique_ptr<Session> session_;
  std::string ticket_;
};

// Linking this object library is what makes the class known to CoCreateInstance.
const com::InprocServerRegistration kRegistration(CLSID_RequestProcessor, &create_request_processor);

}  // namespace

HRESULT create_request_processor(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  RequestProcessor* p = new (std::nothrow) RequestProcessor();
  if (!p) return E_OUTOFMEMORY;
  HRESULT hr = p->QueryInterface(iid, object);
  p->Release();
  return hr;
}

}  // namespace qbstandin
