#pragma once
// A request that QuickBooks runs but whose answer never reaches the program,
// as when the program is stopped (or the connection drops) after QuickBooks
// has made the change: the stand-in's own HRESULT faults refuse a request
// without running it. While a LostReply lives, the N-th request of the next
// session a program opens is handed on to the stand-in and run, and the call
// then fails with 0x80040400 and no reply; later sessions are left alone.

#include <string>

#include "platform/com/com.h"
#include "platform/com/qbxmlrp.h"
#include "qbstandin/processor.h"
#include "tests/support/wrapped_processor.h"

namespace testcom {

class LostReply {
 public:
  /// The `request`-th request (from 1, the host query included) of the next
  /// session is run and its answer lost.
  explicit LostReply(int request) {
    Armed() = request;
    Fired() = false;
    com::register_inproc_server(CLSID_RequestProcessor, &Create);
  }
  ~LostReply() {
    Armed() = 0;
    com::register_inproc_server(CLSID_RequestProcessor, &qbstandin::create_request_processor);
  }
  LostReply(const LostReply&) = delete;
  LostReply& operator=(const LostReply&) = delete;

  /// Whether the request was reached and run.
  bool fired() const { return Fired(); }

 private:
  static int& Armed() {
    static int n = 0;
    return n;
  }
  static bool& Fired() {
    static bool fired = false;
    return fired;
  }

  class Processor final : public WrappedProcessor {
   public:
    Processor(IQbRequestProcessor* inner, int lose) : WrappedProcessor(inner), lose_(lose) {}
    HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
      const HRESULT hr = inner_->ProcessRequest(ticket, request, response);
      if (++count_ != lose_ || FAILED(hr)) return hr;
      Fired() = true;
      if (response != nullptr) {
        SysFreeString(*response);
        *response = nullptr;
      }
      return static_cast<HRESULT>(0x80040400u);
    }

   private:
    const int lose_;
    int count_ = 0;
  };

  static HRESULT Create(IUnknown* outer, REFIID iid, void** object) {
    // Only the first session made after arming loses a reply.
    const int lose = Armed();
    Armed() = 0;
    return CreateWrapped(outer, iid, object, [lose](IQbRequestProcessor* inner) { return new Processor(inner, lose); });
  }
};

}  // namespace testcom
