// Two valuations of one company file at once, as the editions that open the
// file shared allow: a run that finds the file valued further by another run,
// or taken over by a run that started after it, stops before it posts, so no
// day is booked twice. The second run is interleaved with the first through
// a request processor that hands each request to a test's hook before
// passing it on to the stand-in QuickBooks.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/qbxmlrp.h"
#include "qbstandin/company.h"
#include "qbstandin/processor.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/wrapped_processor.h"

namespace {

// Sees a request before QuickBooks does; a failure refuses it as the request
// processor refuses a call.
using Hook = std::function<HRESULT(const std::string& request)>;

// The hooks of the processors made next, one each, in order of making.
std::deque<Hook>& PendingHooks() {
  static std::deque<Hook> hooks;
  return hooks;
}

class HookedProcessor final : public testcom::WrappedProcessor {
 public:
  HookedProcessor(IQbRequestProcessor* inner, Hook hook) : WrappedProcessor(inner), hook_(std::move(hook)) {}

  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
    if (hook_) {
      const HRESULT hr = hook_(com::from_bstr(request));
      if (FAILED(hr)) {
        if (response) *response = nullptr;
        return hr;
      }
    }
    return inner_->ProcessRequest(ticket, request, response);
  }

 private:
  Hook hook_;
};

HRESULT CreateHookedProcessor(IUnknown* outer, REFIID iid, void** object) {
  return testcom::CreateWrapped(outer, iid, object, [](IQbRequestProcessor* inner) {
    Hook hook;
    if (!PendingHooks().empty()) {
      hook = PendingHooks().front();
      PendingHooks().pop_front();
    }
    return new HookedProcessor(inner, hook);
  });
}

// While it lives, every request processor made hands its requests to a hook.
struct HookedProcessors {
  HookedProcessors() { com::register_inproc_server(CLSID_RequestProcessor, &CreateHookedProcessor); }
  ~HookedProcessors() {
    PendingHooks().clear();
    com::register_inproc_server(CLSID_RequestProcessor, &qbstandin::create_request_processor);
  }
};

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

std::string Shown(const CTime* t) {
  return t == nullptr ? "none" : std::string(static_cast<LPCTSTR>(t->Format("%Y-%m-%d")));
}

// The ids of our posted adjustments, which a second run must neither delete
// nor add to.
std::vector<std::string> PostedIds(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  std::vector<std::string> ids;
  for (const qbstandin::Record& r : file.records("InventoryAdjustment"))
    if (r.memo == "FIFO valuation") ids.push_back(r.id);
  return ids;
}

std::string StoredUpTo(const std::string& qbw) {
  const auto progress = testcompany::progress(qbw);
  const auto upTo = progress.find("LastUpToDate");
  return upTo != progress.end() ? upTo->second.substr(0, 10) : "none";
}

// The second program, opened on the file as it is now.
std::unique_ptr<CQuarnelDoc> OpenSecond(const std::string& qbw) {
  auto doc = quarneltest::open_doc(qbw, "QBES");
  doc->m_strTitle = "second computer";  // its report goes beside the first's
  return doc;
}

// A second valuation, started while the first one sends a request.
struct SecondRun {
  std::unique_ptr<CQuarnelDoc> doc;
  bool started = false;
  BOOL ok = FALSE;
};

// Hands the next request processor made a hook that, at the first request
// holding both `request` and `text`, opens the file as the second program
// and values it up to March `upToDay`, 2024, before passing the request on.
void StartSecondRunAt(const std::string& qbw, const char* request, const char* text, int upToDay, SecondRun& run) {
  PendingHooks().push_back([qbw, request, text, upToDay, &run](const std::string& sent) {
    if (!run.started && Has(sent, request) && Has(sent, text)) {
      run.started = true;
      run.doc = OpenSecond(qbw);
      run.ok = quarneltest::next_run(*run.doc, 2024, 3, upToDay);
    }
    return S_OK;
  });
}

// Sells 12 Widgets on March 3: one adjustment of +8.00, Widget 8 units at
// 56.00 (worked in the fixture). March 1 is valued before the test begins.
const char kFixture[] = "fifo_newest_lots_left_after_sale.xml";

}  // namespace

TEST(TwoValuationsAtOnce, RunThatFindsTheFileValuedFurtherStopsBeforeItPosts) {
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, kFixture);
  auto first = quarneltest::open_doc(qbw, "QBES");
  ASSERT_TRUE(quarneltest::first_run(*first, 2024, 3, 1, 2024, 3, 1)) << first->m_strError;
  // The second program opens the file while it is valued up to March 1.
  auto second = quarneltest::open_doc(qbw, "QBES");

  ASSERT_TRUE(quarneltest::next_run(*first, 2024, 3, 3)) << first->m_strError;
  const std::vector<std::string> posted = PostedIds(qbw);
  ASSERT_EQ(1u, posted.size());
  const std::string reportPath = quarneltest::on_disk(first->m_strReportPath);
  const std::string report = testenv::read_file(reportPath);
  ASSERT_FALSE(report.empty());

  EXPECT_FALSE(quarneltest::next_run(*second, 2024, 3, 3));
  const std::string message(second->m_strError);
  EXPECT_TRUE(Has(message, "Another valuation of this company file is running")) << message;
  EXPECT_TRUE(Has(message, "valued up to 03/03/2024")) << message;
  EXPECT_TRUE(Has(message, "before valuing 03/02/2024")) << message;
  EXPECT_EQ("2024-03-01", Shown(second->m_pLastUpToDate));
  // Nothing taken back, nothing posted again, the progress left as it was.
  EXPECT_EQ(posted, PostedIds(qbw));
  EXPECT_EQ("2024-03-03", StoredUpTo(qbw));
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
  // The same period's report on the same computer stays the first run's.
  EXPECT_EQ(report, testenv::read_file(reportPath));
}

TEST(TwoValuationsAtOnce, RunValuedPastItsDayMidwayStopsBeforeTakingItsPostsBack) {
  // While the first run reads March 3, a second one opens the file and
  // values March 3. The first then finds the other's adjustments on its day; they are not
  // leftovers of a failed run and must stay.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, kFixture);
  {
    auto doc = quarneltest::open_doc(qbw, "QBES");
    ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 1)) << doc->m_strError;
  }
  HookedProcessors hooked;
  SecondRun second;
  StartSecondRunAt(qbw, "<InvoiceQueryRq", "2024-03-03", 3, second);
  auto first = quarneltest::open_doc(qbw, "QBES");

  EXPECT_FALSE(quarneltest::next_run(*first, 2024, 3, 3));
  ASSERT_TRUE(second.started);
  EXPECT_TRUE(second.ok) << second.doc->m_strError;
  const std::string message(first->m_strError);
  EXPECT_TRUE(Has(message, "Another valuation of this company file is running")) << message;
  EXPECT_EQ("2024-03-02", Shown(first->m_pLastUpToDate));
  EXPECT_EQ(1u, PostedIds(qbw).size());
  EXPECT_EQ("2024-03-03", StoredUpTo(qbw));
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(TwoValuationsAtOnce, BlankDayOfARunTakenOverIsNotStoredOverTheLaterRun) {
  // March 2 has no sale, adjustment or build. While the first run reads it,
  // a second run values March 2 and 3. The first must not store March 2
  // over the other's March 3: the file would read "up to March 2" with
  // March 3's adjustment posted.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, kFixture);
  {
    auto doc = quarneltest::open_doc(qbw, "QBES");
    ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 1)) << doc->m_strError;
  }
  HookedProcessors hooked;
  SecondRun second;
  // The day's last query; the day is blank once it is answered.
  StartSecondRunAt(qbw, "<BuildAssemblyQueryRq", "<FromTxnDate>2024-03-02", 3, second);
  auto first = quarneltest::open_doc(qbw, "QBES");

  EXPECT_FALSE(quarneltest::next_run(*first, 2024, 3, 2));
  ASSERT_TRUE(second.started);
  EXPECT_TRUE(second.ok) << second.doc->m_strError;
  const std::string message(first->m_strError);
  EXPECT_TRUE(Has(message, "Another valuation of this company file is running")) << message;
  EXPECT_TRUE(Has(message, "before valuing 03/02/2024")) << message;
  EXPECT_EQ("2024-03-01", Shown(first->m_pLastUpToDate));
  EXPECT_EQ("2024-03-03", StoredUpTo(qbw));
  EXPECT_EQ(1u, PostedIds(qbw).size());
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(TwoValuationsAtOnce, BlankDaysAloneReadTheCompanyOnlyInSharedOpens) {
  // One company query per blank day before it is stored in a shared open;
  // an edition that opens the file single-user sends nothing more.
  struct {
    const char* edition;
    int company_queries;
  } const cases[] = {{"QBES", 1}, {"QB_Premier", 0}, {"QB_Pro", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    testenv::ScopedEnv env;
    const std::string qbw = testcompany::make_company_from(env, kFixture);
    {
      auto doc = quarneltest::open_doc(qbw, c.edition);
      ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 1)) << doc->m_strError;
    }
    HookedProcessors hooked;
    bool inDays = false;
    int companyQueries = 0;
    PendingHooks().push_back([&](const std::string& request) {
      if (Has(request, "<FromTxnDate>2024-03-02")) inDays = true;
      if (inDays && Has(request, "<CompanyQueryRq")) companyQueries++;
      return S_OK;
    });
    auto doc = quarneltest::open_doc(qbw, c.edition);
    ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 2)) << doc->m_strError;
    EXPECT_EQ("2024-03-02", StoredUpTo(qbw));
    EXPECT_EQ(c.company_queries, companyQueries);
  }
}

TEST(TwoValuationsAtOnce, RunTakenOverByALaterOneStopsBeforeItPosts) {
  // Both runs value March 3 and would store the same days; the second
  // starts while the first reads the day and is still busy when the first
  // comes to post. The first gives way; a run after both books the day once.
  testenv::ScopedEnv env;
  const std::string qbw = testcompany::make_company_from(env, kFixture);
  {
    auto doc = quarneltest::open_doc(qbw, "QBES");
    ASSERT_TRUE(quarneltest::first_run(*doc, 2024, 3, 1, 2024, 3, 1)) << doc->m_strError;
  }
  HookedProcessors hooked;
  SecondRun second;
  StartSecondRunAt(qbw, "<InvoiceQueryRq", "2024-03-03", 3, second);
  // The second run gets no further than its start: every request after it
  // has marked the file is left unanswered.
  bool secondMarked = false;
  PendingHooks().push_back([&](const std::string& request) {
    if (secondMarked) return E_FAIL;
    secondMarked = Has(request, "LastRunID") && Has(request, "<DataExtValue>");
    return S_OK;
  });
  auto first = quarneltest::open_doc(qbw, "QBES");

  EXPECT_FALSE(quarneltest::next_run(*first, 2024, 3, 3));
  ASSERT_TRUE(second.started);
  EXPECT_FALSE(second.ok);
  const std::string message(first->m_strError);
  EXPECT_TRUE(Has(message, "Another valuation of this company file is running: it started after this one")) << message;
  EXPECT_TRUE(Has(message, "before valuing 03/03/2024")) << message;
  EXPECT_EQ("2024-03-02", Shown(first->m_pLastUpToDate));
  EXPECT_TRUE(PostedIds(qbw).empty());

  // Run again, the first values the day once.
  ASSERT_TRUE(quarneltest::next_run(*first, 2024, 3, 3)) << first->m_strError;
  EXPECT_EQ(1u, PostedIds(qbw).size());
  EXPECT_EQ("8 56.00", testcompany::books(qbw, "2024-03-03").at("Widget"));
}

TEST(TwoValuationsAtOnce, RefusedGuardRequestEndsTheRunAndARetryBooksAsACleanRun) {
  // The requests by which a run marks the file and reads its progress again,
  // each refused by QuickBooks in turn: the run fails with QuickBooks'
  // message, and the next run gives the books of a run that never failed.
  auto start = [](CQuarnelDoc& doc) {
    EXPECT_EQ(1, doc.DefineDataExtensions()) << doc.m_strError;
    delete doc.m_pStartDate;
    doc.m_pStartDate = new CTime(2024, 3, 1, 0, 0, 0);
    EXPECT_EQ(1, doc.SaveStartDate()) << doc.m_strError;
  };
  std::vector<testcompany::Posted> cleanPosted;
  std::map<std::string, std::string> cleanBooks;
  {
    testenv::ScopedEnv env;
    const std::string qbw = testcompany::make_company_from(env, kFixture);
    auto doc = quarneltest::open_doc(qbw, "QBES");
    start(*doc);
    ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 3)) << doc->m_strError;
    cleanPosted = testcompany::posted_adjustments(qbw);
    cleanBooks = testcompany::books(qbw, "2024-03-03");
  }
  ASSERT_EQ(1u, cleanPosted.size());

  const char kRefusal[] = "The record is in use by another user.";
  // the progress read again, the mark's definition and its first value, a
  // later value (and the stored days)
  for (const char* name : {"CompanyQueryRq", "DataExtDefQueryRq", "DataExtDefAddRq", "DataExtAddRq", "DataExtModRq"}) {
    SCOPED_TRACE(name);
    testenv::ScopedEnv env;
    const std::string qbw = testcompany::make_company_from(env, kFixture);
    auto doc = quarneltest::open_doc(qbw, "QBES");
    start(*doc);
    {
      qbstandin::CompanyFile file(qbw);
      qbstandin::Fault fault;
      fault.request_name = name;
      fault.status_code = 3170;
      fault.status_message = kRefusal;
      file.set_faults({fault});
    }
    EXPECT_FALSE(quarneltest::next_run(*doc, 2024, 3, 3));
    EXPECT_TRUE(Has(std::string(doc->m_strError), kRefusal)) << doc->m_strError;
    {
      qbstandin::CompanyFile file(qbw);
      file.set_faults({});
    }
    ASSERT_TRUE(quarneltest::next_run(*doc, 2024, 3, 3)) << doc->m_strError;
    const auto posted = testcompany::posted_adjustments(qbw);
    ASSERT_EQ(cleanPosted.size(), posted.size());
    EXPECT_EQ(cleanPosted[0].lines, posted[0].lines);
    EXPECT_EQ(cleanPosted[0].account, posted[0].account);
    EXPECT_EQ(cleanBooks, testcompany::books(qbw, "2024-03-03"));
  }
}
