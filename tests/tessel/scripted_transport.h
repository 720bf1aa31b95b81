#pragma once
// A request layer whose transport is a script: each request text is recorded
// and answered with the next prepared reply (or a prepared transport failure),
// so tests can pin the exact texts the library sends.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Tessel/tessel.h"
#include "tests/support/testenv.h"

namespace scripted {

/// The envelope the scripted transport writes around every request.
inline const char kHead[] =
    "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">";
inline const char kTail[] = "</QBXMLMsgsRq></QBXML>";

/// The whole request text of one request element.
inline std::string envelope(const std::string& element) { return kHead + element + kTail; }

/// A reply document holding one reply element `name` with the given status
/// attributes (written as they stand) and content.
inline std::string reply(const std::string& name, const std::string& attributes, const std::string& content = "") {
  return "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<" + name + " requestID=\"1688\" " + attributes + ">\n" +
         content + "</" + name + ">\n</QBXMLMsgsRs>\n</QBXML>\n";
}

/// The usual success attributes.
inline const char kOk[] = "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"";

class Transport final : public CQbRequestBase {
 public:
  explicit Transport(const char* log_folder) : CQbRequestBase("Quarnel", "Corvane", log_folder) {}

  BOOL IsOpen() override { return open_; }
  CString ProcessRequest(const char* request) override {
    m_strLastRequest = request;
    requests_.push_back(request);
    if (on_request) on_request();
    if (script_.empty()) return fail_with("no reply scripted\n");
    Step step = script_.front();
    script_.pop_front();
    if (step.fails) return fail_with(step.text);
    return CString(step.text.c_str());
  }
  CString GetRequestHeader() override { return kHead; }
  CString GetRequestFooter() override { return kTail; }

  void set_open(bool open) { open_ = open; }
  /// The next request is answered with this reply text.
  void answer(const std::string& text) { script_.push_back({false, text}); }
  /// The next request fails in the transport with this error text.
  void fail(const std::string& error_text) { script_.push_back({true, error_text}); }

  const std::vector<std::string>& requests() const { return requests_; }
  /// Runs as each request reaches the transport.
  std::function<void()> on_request;
  size_t unanswered() const { return script_.size(); }

 private:
  struct Step {
    bool fails;
    std::string text;
  };

  // As the connection does: the failure is the last error and is thrown.
  CString fail_with(const std::string& error_text) {
    CString message = "Failure in sending XML : ";
    message += error_text.c_str();
    SetLastError(message);
    throw CQbException(message);
  }

  bool open_ = true;
  std::deque<Step> script_;
  std::vector<std::string> requests_;
};

/// A test with its own environment and a scripted transport that logs into it.
class TransportTest : public ::testing::Test {
 protected:
  testenv::ScopedEnv env_;
  Transport qb_{env_.root().c_str()};
};

}  // namespace scripted
