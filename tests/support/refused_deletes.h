#pragma once
// QuickBooks refusing the deletes of chosen transactions. While a
// RefusedDeletes lives, every request processor a program makes is the
// stand-in's, wrapped (tests/support/wrapped_processor.h) so that a TxnDelRq
// naming one of the chosen TxnIDs is answered with the chosen status (its
// severity from the code's range; an Error by default) and not run, as
// QuickBooks answers a delete it will not make: a transaction dated on or
// before the closing date (for good), one in use (until it is not).
// The stand-in's own status faults answer every request of a name alike;
// this picks single transactions, for good or a number of times.

#include <map>
#include <string>

#include "platform/com/com.h"
#include "platform/com/qbxmlrp.h"
#include "qbstandin/processor.h"
#include "tests/support/wrapped_processor.h"

namespace testcom {

class RefusedDeletes {
 public:
  /// QuickBooks' refusal of a change to a transaction dated on or before
  /// the company's closing date: no retry cures it.
  static constexpr int kClosingDate = 3171;
  static constexpr const char* kClosingDateMessage =
      "The transaction is dated on or before the closing date of the company file and cannot be deleted.";

  RefusedDeletes() {
    Table().clear();
    Answered() = 0;
    com::register_inproc_server(CLSID_RequestProcessor, &Create);
  }
  ~RefusedDeletes() {
    Table().clear();
    com::register_inproc_server(CLSID_RequestProcessor, &qbstandin::create_request_processor);
  }
  RefusedDeletes(const RefusedDeletes&) = delete;
  RefusedDeletes& operator=(const RefusedDeletes&) = delete;

  /// Refuses the next `times` deletes of `txnId` (-1: every one).
  void Refuse(const std::string& txnId, int times = -1, int code = kClosingDate,
              const std::string& message = kClosingDateMessage) {
    Table()[txnId] = Refusal{times, code, message};
  }
  /// No delete is refused from now on.
  void Clear() { Table().clear(); }
  /// The deletes refused so far.
  int answered() const { return Answered(); }

 private:
  struct Refusal {
    int left;  // -1: for good
    int code;
    std::string message;
  };
  static std::map<std::string, Refusal>& Table() {
    static std::map<std::string, Refusal> table;
    return table;
  }
  static int& Answered() {
    static int n = 0;
    return n;
  }

  // The text between `open` and `close` after `from` in `text`; "" when absent.
  static std::string Between(const std::string& text, size_t from, const std::string& open, const std::string& close) {
    const size_t b = text.find(open, from);
    if (b == std::string::npos) return "";
    const size_t e = text.find(close, b + open.size());
    return e == std::string::npos ? "" : text.substr(b + open.size(), e - b - open.size());
  }

  class Processor final : public WrappedProcessor {
   public:
    explicit Processor(IQbRequestProcessor* inner) : WrappedProcessor(inner) {}
    HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
      const std::string text = com::from_bstr(request);
      const size_t at = text.find("<TxnDelRq");
      if (at != std::string::npos && response != nullptr) {
        const auto it = Table().find(Between(text, at, "<TxnID>", "</TxnID>"));
        if (it != Table().end() && it->second.left != 0) {
          if (it->second.left > 0) --it->second.left;
          ++Answered();
          const std::string id = Between(text.substr(at, text.find('>', at) - at), 0, "requestID=\"", "\"");
          std::string reply = "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<TxnDelRs";
          if (!id.empty()) reply += " requestID=\"" + id + "\"";
          const int code = it->second.code;
          const char* severity = code >= 1000 ? "Error" : code >= 500 ? "Warn" : "Info";
          reply += " statusCode=\"" + std::to_string(code) + "\" statusSeverity=\"" + severity + "\" statusMessage=\"" +
                   it->second.message + "\" />\n</QBXMLMsgsRs>\n</QBXML>\n";
          *response = com::to_bstr(reply);
          return S_OK;
        }
      }
      return inner_->ProcessRequest(ticket, request, response);
    }
  };

  static HRESULT Create(IUnknown* outer, REFIID iid, void** object) {
    return CreateWrapped(outer, iid, object, [](IQbRequestProcessor* inner) { return new Processor(inner); });
  }
};

}  // namespace testcom
