// CQbConnection against a scripted request processor registered under the
// processor's class id: the order of calls, version negotiation, error texts,
// and what a failed step leaves behind.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Tessel/tessel.h"
#include "platform/com/qbxmlrp.h"
#include "tests/support/processor_query.h"
#include "tests/support/testenv.h"

namespace {

// BeginSession hands this out, and the later calls record the ticket they were given, so the
// expected call lists also prove that the connection passes it on.
const char kTicket[] = "{5C1A0F2E-0000-4000-8000-00000000000A}";
// Compared character for character. It goes out at version 2.0 because the versions on offer are
// known only from its reply.
const char kHostQuery[] = "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                          "<HostQueryRq></HostQueryRq></QBXMLMsgsRq></QBXML>";

// Versions are written in the order given, which the case of equal numbers depends on. An empty
// list gives a successful reply that offers no version at all.
std::string host_reply(const std::vector<std::string>& versions, const std::string& product = "Stand-in 2011") {
  std::string body = "<HostRet>\n<ProductName>" + product + "</ProductName>\n";
  for (const auto& v : versions) body += "<SupportedQBXMLVersion>" + v + "</SupportedQBXMLVersion>\n";
  return "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<HostQueryRs statusCode=\"0\" statusSeverity=\"Info\" "
         "statusMessage=\"Status OK\">\n" +
         body + "</HostRet>\n</HostQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n";
}

// The two escaped bytes are the UTF-8 form of é. The second escape ends at '<' because that is no
// hexadecimal digit.
const std::string kCustomers =
    "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<CustomerQueryRs requestID=\"1688\" statusCode=\"0\">\n"
    "<CustomerRet><Name>Caf\xc3\xa9</Name></CustomerRet>\n</CustomerQueryRs>\n</QBXMLMsgsRs>\n</QBXML>\n";

// A request processor that records every call and answers from a script.
class ScriptedProcessor final : public IQbRequestProcessor {
 public:
  struct Failure {
    HRESULT hr;
    std::string description;  // empty: no error information
  };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return testcom::query_processor(this, iid, object);
  }
  // The count starts at 0 and Release never deletes, since the processors are fixture members or
  // locals. After a connection is deleted, refs must be back at 0; anything else is an interface
  // kept or released once too often.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // The connection has to call the interface methods directly: anything that went through
  // IDispatch would get E_NOTIMPL here.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
    // Recorded before the planned failure is looked up, so a call that fails still shows in calls
    // and requests.
    calls.push_back("ProcessRequest " + com::from_bstr(ticket));
    requests.push_back(com::from_bstr(request));
    HRESULT hr = step("ProcessRequest");
    // A failing call leaves the replies alone, so the next reply in the script stays there for the
    // next request that succeeds. When the script has run out, the answer is an empty text with
    // S_OK.
    if (FAILED(hr)) return hr;
    std::string text = replies.empty() ? std::string() : replies.front();
    if (!replies.empty()) replies.pop_front();
    *response = com::to_bstr(text);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenConnection(BSTR app_id, BSTR app_name) override {
    // The ID comes before the name here, while CQbConnection's constructor takes the name first.
    // That is why connect() passes "Quarnel", "Corvane" and the log of calls reads "OpenConnection
    // Corvane Quarnel".
    calls.push_back("OpenConnection " + com::from_bstr(app_id) + " " + com::from_bstr(app_name));
    return step("OpenConnection");
  }
  HRESULT STDMETHODCALLTYPE CloseConnection() override {
    calls.push_back("CloseConnection");
    return step("CloseConnection");
  }
  HRESULT STDMETHODCALLTYPE BeginSession(BSTR file, int mode, BSTR* ticket) override {
    calls.push_back("BeginSession " + com::from_bstr(file) + " " + std::to_string(mode));
    HRESULT hr = step("BeginSession");
    // The ticket is written only on success; after a planned failure the caller's variable is left
    // as it was.
    if (SUCCEEDED(hr)) *ticket = com::to_bstr(kTicket);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE EndSession(BSTR ticket) override {
    calls.push_back("EndSession " + com::from_bstr(ticket));
    return step("EndSession");
  }
  HRESULT STDMETHODCALLTYPE GetCurrentCompanyFileName(BSTR ticket, BSTR* file) override {
    calls.push_back("GetCurrentCompanyFileName " + com::from_bstr(ticket));
    HRESULT hr = step("GetCurrentCompanyFileName");
    if (SUCCEEDED(hr)) *file = com::to_bstr("C:\\Books\\co.qbw");
    return hr;
  }

  // The next call of that method fails this way.
  void fail(const std::string& method, HRESULT hr, const std::string& description = "") {
    // One failure is kept per method, so a second one planned before the method is called replaces
    // the first.
    failures[method] = {hr, description};
  }

  int refs = 0;
  std::vector<std::string> calls;
  std::vector<std::string> requests;
  std::deque<std::string> replies;

 private:
  // A planned failure works once: it is taken out of the map here, and the following call of the
  // same method succeeds. The entry is copied first because erasing it ends the iterator's life.
  HRESULT step(const std::string& method) {
    auto it = failures.find(method);
    if (it == failures.end()) return S_OK;
    Failure failure = it->second;
    failures.erase(it);
    // Error information belongs to the thread and would outlast an earlier test. It is cleared
    // when no description is wanted, so that an old text cannot turn up in the new error message.
    if (failure.description.empty())
      SetErrorInfo(0, nullptr);
    else
      com::set_error_description(failure.description);
    return failure.hr;
  }

  std::map<std::string, Failure> failures;
};

// The creation function is a plain function and cannot hold a fixture, so it finds the current
// processor here. It must be set before a connection is opened.
ScriptedProcessor* g_processor = nullptr;
// When this is a failure code, creating the processor fails with it. It keeps its value between
// tests, so SetUp puts it back to S_OK.
HRESULT g_create_result = S_OK;

HRESULT create_processor(IUnknown* outer, REFIID iid, void** object) {
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (FAILED(g_create_result)) return g_create_result;
  return g_processor->QueryInterface(iid, object);
}

// Registered once for the whole program. The globals are read at each creation, so a test can put
// in another processor without registering again.
com::InprocServerRegistration g_registration(CLSID_RequestProcessor, &create_processor);

class QbConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_processor = &processor_;
    g_create_result = S_OK;
  }
  void TearDown() override { g_processor = nullptr; }

  // Returns a bare pointer because the tests check what the destructor itself calls, and so choose
  // the moment of the delete.
  CQbConnection* connect() { return new CQbConnection("C:\\Books\\co.qbw", "Quarnel", "Corvane", env_.root().c_str()); }

  testenv::ScopedEnv env_;
  ScriptedProcessor processor_;
};

}  // namespace

TEST_F(QbConnectionTest, OpenCallsTheProcessorInOrderAndSendsTheHostQuery) {
  // Open uses up one reply, the one for its host query. Replies for a test's own requests have to
  // follow it.
  processor_.replies.push_back(host_reply({"1.0", "2.0"}));
  CQbConnection* qb = connect();
  EXPECT_FALSE(qb->IsOpen());
  EXPECT_TRUE(processor_.calls.empty());  // constructing does not contact QuickBooks
  qb->Open();
  EXPECT_TRUE(qb->IsOpen());
  EXPECT_EQ(S_OK, qb->GetOpenResult());
  // The ticket exists only after BeginSession, so the calls that carry it come later. Open without
  // an argument asks for single-user mode, which is sent as 0.
  const std::vector<std::string> opened = {"OpenConnection Corvane Quarnel", "BeginSession C:\\Books\\co.qbw 0",
                                           std::string("GetCurrentCompanyFileName ") + kTicket,
                                           std::string("ProcessRequest ") + kTicket};
  EXPECT_EQ(opened, processor_.calls);
  ASSERT_EQ(1u, processor_.requests.size());
  EXPECT_EQ(kHostQuery, processor_.requests[0]);

  qb->Open();  // already open: nothing sent
  EXPECT_EQ(opened.size(), processor_.calls.size());
  delete qb;  // closes
  // Closing runs the opening backwards: the session ends before the connection is closed.
  std::vector<std::string> closed = opened;
  closed.push_back(std::string("EndSession ") + kTicket);
  closed.push_back("CloseConnection");
  EXPECT_EQ(closed, processor_.calls);
  EXPECT_EQ(0, processor_.refs);  // the interface was released
}

// A host query QuickBooks refused names no versions; going on at 2.0 would
// have QuickBooks reject every later request for it.
TEST_F(QbConnectionTest, RefusedHostQueryFailsTheOpenWithQuickBooksMessage) {
  processor_.replies.push_back(
      "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<HostQueryRs statusCode=\"3170\" statusSeverity=\"Error\" "
      "statusMessage=\"QuickBooks is busy.\" />\n</QBXMLMsgsRs>\n</QBXML>\n");
  CQbConnection* qb = connect();
  try {
    qb->Open();
    FAIL() << "no exception";
  } catch (CQbException e) {
    EXPECT_STREQ("QuickBooks is busy.", e.GetErrorMessage());
    // The exception carries the statusCode of the reply, not only its message, so callers can tell
    // refusals apart.
    EXPECT_EQ(3170, e.GetStatusCode());
  }
  // Every call to the processor succeeded here; the refusal is inside the reply. The open result
  // covers the calls alone and stays S_OK.
  EXPECT_EQ(S_OK, qb->GetOpenResult());
  EXPECT_TRUE(qb->IsOpen());  // half open: the destructor closes it
  delete qb;
  EXPECT_EQ(0, processor_.refs);
}

TEST_F(QbConnectionTest, AnyModeOpensWithModeTwo) {
  processor_.replies.push_back(host_reply({}));
  CQbConnection* qb = connect();
  qb->Open(FALSE);
  // Entry 0 is OpenConnection, so the session call is at 1. Any mode is sent as 2, not 1.
  EXPECT_EQ("BeginSession C:\\Books\\co.qbw 2", processor_.calls.at(1));
  delete qb;
}

TEST_F(QbConnectionTest, HighestVersionByNumberIsNegotiated) {
  struct {
    const char* what;
    std::vector<std::string> versions;
    const char* chosen;
  } const cases[] = {
      {"numbers, not texts", {"9.0", "10.0"}, "10.0"},
      {"none offered", {}, "2.0"},
      {"nothing above 2.0", {"1.0", "1.1", "2.0"}, "2.0"},
      // a text that does not begin with a number counts as 0
      {"not a number", {"v13.0", "CA3.0"}, "2.0"},
      // the first of equal numbers stays
      {"equal numbers", {"3.0", "3", "3.00"}, "3.0"},
      {"leading number", {"8.0 beta"}, "8.0 beta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new processor for each case keeps the request positions the same: 0 is the host query and
    // 1 the customer query. The connection is deleted inside the loop body, while the processor
    // its destructor calls still exists.
    ScriptedProcessor processor;
    g_processor = &processor;
    processor.replies.push_back(host_reply(c.versions));
    processor.replies.push_back(kCustomers);
    CQbConnection* qb = connect();
    qb->Open();
    delete qb->QueryCustomer(nullptr);
    // The chosen version is written as QuickBooks spelled it, not printed again from its number:
    // "8.0 beta" goes out whole, and of "3.0", "3" and "3.00" the first spelling is used.
    EXPECT_EQ(std::string("<?xml version=\"1.0\"?><?qbxml version=\"") + c.chosen +
                  "\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\"><CustomerQueryRq requestID=\"1688\">"
                  "</CustomerQueryRq></QBXMLMsgsRq></QBXML>",
              processor.requests.at(1));
    delete qb;
  }
}

TEST_F(QbConnectionTest, FailedOpenStepsThrowTheirErrorText) {
  const HRESULT kModeClash = (HRESULT)0x80040410;
  const char kModeText[] =
      "The QuickBooks company data file is currently open in a mode other than the one specified by your application.";
  // The rows follow the order of Open's steps, each failing one step later than the row before.
  struct {
    const char* what;
    const char* method;  // "create" for CoCreateInstance
    HRESULT hr;
    std::string description;
    // Most texts are built from the code and the description, and the comma goes when there is no
    // description. The file-name step has a fixed text that drops both.
    std::string message;
    HRESULT open_result;
    // False only when no processor could be created. From OpenConnection on, a failed step leaves
    // the connection holding the processor, and IsOpen says so.
    bool half_open;
  } const cases[] = {
      {"no processor", "create", REGDB_E_CLASSNOTREG, "", "Error = 80040154\n", REGDB_E_CLASSNOTREG, false},
      {"connection refused", "OpenConnection", (HRESULT)0x80040415, "name needed", "Error = 80040415, name needed\n",
       (HRESULT)0x80040415, true},
      {"multi-user file", "BeginSession", kModeClash, kModeText, std::string("Error = 80040410, ") + kModeText + "\n",
       kModeClash, true},
      // the open result is not changed on this road
      {"no file name", "GetCurrentCompanyFileName", (HRESULT)0x8004040B, "x", "could not get the data file name", 0,
       true},
      {"host query fails", "ProcessRequest", (HRESULT)0x80040400, "bad xml",
       "Failure in sending XML : Error = 80040400, bad xml\n", S_OK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProcessor processor;
    g_processor = &processor;
    // The first row leaves a failing creation result behind; without this reset the later rows
    // would never reach their own step.
    g_create_result = S_OK;
    if (std::string(c.method) == "create")
      g_create_result = c.hr;
    else
      processor.fail(c.method, c.hr, c.description);
    CQbConnection* qb = connect();
    try {
      qb->Open();
      FAIL() << "no exception";
    } catch (CQbException e) {
      EXPECT_EQ(c.message, std::string(e.GetErrorMessage()));
    }
    EXPECT_EQ(c.open_result, qb->GetOpenResult());
    // steps already made stay made: a half-open connection is closed by the destructor
    EXPECT_EQ(c.half_open, qb->IsOpen() != FALSE);
    delete qb;
    EXPECT_EQ(0, processor.refs);
  }
}

TEST_F(QbConnectionTest, FailedEndSessionStillLetsGoOfTheProcessor) {
  processor_.replies.push_back(host_reply({}));
  CQbConnection* qb = connect();
  qb->Open();
  // Planned only after Open, just before the close that is to meet it.
  processor_.fail("EndSession", E_FAIL);
  qb->Close();
  EXPECT_FALSE(qb->IsOpen());
  EXPECT_EQ(std::string("EndSession ") + kTicket, processor_.calls.back());  // no CloseConnection
  EXPECT_EQ(0, processor_.refs);
  size_t calls = processor_.calls.size();
  qb->Close();  // closed: nothing is called
  EXPECT_EQ(calls, processor_.calls.size());
  // After Close the destructor has nothing left to end, so the count of calls must not move.
  delete qb;
  EXPECT_EQ(calls, processor_.calls.size());
}

TEST_F(QbConnectionTest, RejectedRequestKeepsTheConnectionOpenAndIsLogged) {
  processor_.replies.push_back(host_reply({"13.0"}));
  CQbConnection* qb = connect();
  qb->Open();
  // Set after Open, so it hits the customer query; planned earlier, it would have failed the host
  // query inside Open.
  processor_.fail("ProcessRequest", (HRESULT)0x80040400,
                  "QuickBooks found an error when parsing the provided XML text stream.");
  const std::string failure =
      "Failure in sending XML : Error = 80040400, QuickBooks found an error when parsing the provided XML text "
      "stream.\n";
  try {
    qb->QueryCustomer(nullptr);
    FAIL() << "no exception";
  } catch (CQbException e) {
    EXPECT_EQ(failure, std::string(e.GetErrorMessage()));
  }
  EXPECT_TRUE(qb->IsOpen());
  EXPECT_EQ(nullptr, qb->GetLastResponse());
  EXPECT_EQ(-1, qb->GetStatusCode());
  EXPECT_EQ(failure, std::string(qb->GetLastError()));

  // the next request goes through; non-ASCII text survives both ways
  processor_.replies.push_back(kCustomers);
  // The interface passes wide strings, so the name is converted from UTF-8 and back on its way out
  // and again on its way in.
  CQbFieldList filter;
  filter.Add("Name", "Caf\xc3\xa9");
  CQbObjectList* customers = qb->QueryCustomer(&filter);
  ASSERT_NE(nullptr, customers);
  EXPECT_STREQ("Caf\xc3\xa9", customers->GetAt(0)->GetString("Name"));
  EXPECT_NE(std::string::npos, processor_.requests.back().find("<Name>Caf\xc3\xa9</Name>"));
  delete customers;
  delete qb;

  // request, failure (its own line feed, then the entry's), next request, its reply
  std::string log = testenv::read_file(env_.path("qbevent.log"));
  std::vector<std::string> entries;
  size_t at = 0;
  // Cuts the log at its line feeds and leaves them out, so two in a row give an empty string in
  // entries.
  while (at < log.size()) {
    size_t nl = log.find('\n', at);
    entries.push_back(log.substr(at, nl - at));
    at = nl + 1;
  }
  const std::regex stamp("^[0-9]{2}:[0-9]{2}:[0-9]{2}, [A-Z][a-z]+ [0-9]{2}, [0-9]{4} ");
  // Removes a leading time stamp such as "14:03:09, January 05, 2011 ". Lines inside a reply of
  // several lines have none and come back unchanged.
  auto text_of = [&](const std::string& entry) { return std::regex_replace(entry, stamp, ""); };
  // host query, host reply (several lines) ... find the failed request
  size_t failed = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].find("Failure in sending XML") != std::string::npos) failed = i;
  // 0 means that no failure was found. The check also keeps failed - 1 below within the vector.
  ASSERT_GT(failed, 0u);
  EXPECT_NE(std::string::npos, entries[failed - 1].find("<CustomerQueryRq requestID=\"1688\"></CustomerQueryRq>"));
  // The line feed at the end of the failure text was taken off by the splitting, so it is left out
  // of the expected text too.
  EXPECT_EQ(failure.substr(0, failure.size() - 1), text_of(entries[failed]));
  EXPECT_EQ("", entries[failed + 1]);
  EXPECT_NE(std::string::npos, entries[failed + 2].find("<Name>Caf\xc3\xa9</Name>"));
}

TEST_F(QbConnectionTest, RequestOnAClosedConnectionOpensForItAlone) {
  processor_.replies.push_back(host_reply({"13.0"}));
  processor_.replies.push_back(kCustomers);
  CQbConnection* qb = connect();
  CString reply = qb->ProcessRequest("<x/>");
  EXPECT_EQ(kCustomers, std::string(reply));
  EXPECT_FALSE(qb->IsOpen());
  // The host query sent on the way does not count as the last request; the caller sees its own
  // text.
  EXPECT_STREQ("<x/>", qb->GetLastRequest());
  // Four calls to open, with the host query as the last of them, then the request itself, then
  // EndSession and CloseConnection: seven.
  ASSERT_EQ(7u, processor_.calls.size());
  EXPECT_EQ("CloseConnection", processor_.calls.back());
  EXPECT_EQ("<x/>", processor_.requests.at(1));
  delete qb;
}

TEST_F(QbConnectionTest, ErrorTexts) {
  CQbConnection* qb = connect();
  EXPECT_STREQ("", qb->GetErrorText(S_OK));
  // S_FALSE is a success code as well, so it has no error text.
  EXPECT_STREQ("", qb->GetErrorText(S_FALSE));
  SetErrorInfo(0, nullptr);
  EXPECT_STREQ("Error = 80004005\n", qb->GetErrorText(E_FAIL));
  // The description is taken from the thread's error information, so it has to be set just before
  // the text is asked for.
  com::set_error_description("Could not start QuickBooks.");
  EXPECT_STREQ("Error = 80040408, Could not start QuickBooks.\n", qb->GetErrorText((HRESULT)0x80040408));
  delete qb;
}
