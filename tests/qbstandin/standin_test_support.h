#pragma once
// A company file made from fixture text (tests/support/company.h) in the
// test's private home, with a session over it, and a helper that sends one
// request element inside the envelope and parses what comes back.

#include <memory>
#include <string>

#include "qbstandin/session.h"
#include "qbstandin/xml.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"

namespace standintest {

class TempCompany {
 public:
  explicit TempCompany(const std::string& fixture) {
    env_.set("QBSTANDIN_NOW", "1704067200");  // 2024-01-01T00:00:00Z
    path_ = testcompany::make_company(env_, "company", fixture);
    session_ = std::make_unique<qbstandin::Session>(std::make_unique<qbstandin::CompanyFile>(path_));
  }
  qbstandin::Session& session() { return *session_; }
  const std::string& path() const { return path_; }

  /// The reply text to a document holding `body` as its only message set's content.
  std::string send_text(const std::string& body, const std::string& version = "13.0",
                        const std::string& on_error = "stopOnError") {
    return qbstandin::process_request_document(*session_, "<?xml version=\"1.0\"?><?qbxml version=\"" + version +
                                                              "\"?><QBXML><QBXMLMsgsRq onError=\"" + on_error + "\">" +
                                                              body + "</QBXMLMsgsRq></QBXML>");
  }
  /// The first reply element (XxxRs) of that document.
  qbstandin::xml::Element send(const std::string& body, const std::string& version = "13.0") {
    const qbstandin::xml::Document doc = qbstandin::xml::parse_document(send_text(body, version));
    return doc.root.children.at(0).children.at(0);
  }

 private:
  testenv::ScopedEnv env_;
  std::string path_;
  std::unique_ptr<qbstandin::Session> session_;
};

inline std::string attr(const qbstandin::xml::Element& e, const char* name) {
  const std::string* v = e.attribute(name);
  return v ? *v : std::string("<absent>");
}

}  // namespace standintest
