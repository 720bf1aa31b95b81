// A valuation run that fails part way and is run again must leave the books
// of a run that never failed: for every request of a clean run, a company
// whose QuickBooks fails that request; the run stops with the failure's
// text, keeping the days before it; QuickBooks is well again and the run is
// repeated up to the same day.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "qbstandin/company.h"
#include "tests/support/testenv.h"
#include "tests/system/system_books.h"

namespace {

const char kFixture[] = "system_week_with_build.xml";
const char kInjected[] = "The request processor was interrupted.";
// the day before the start, then the week valued
const std::vector<std::string> kDays = {"2024-05-05", "2024-05-06", "2024-05-07", "2024-05-08",
                                        "2024-05-09", "2024-05-10", "2024-05-11", "2024-05-12"};

std::string Day(const CTime* t) {
  if (t == nullptr) return "none";
  return static_cast<LPCTSTR>(t->Format("%Y-%m-%d"));
}

// One session of the valuation program on the company file: open it, and
// when that works, value up to the 12th. The document goes (and with it the
// session) before the result is looked at.
struct Session {
  bool opened = false;
  bool valued = false;
  std::string error;
  std::string lastUpTo;  // the document's last valued day afterwards
  std::string eventLog;  // the connection's "qbevent.log"
};

Session RunValuation(const std::string& qbw) {
  Session s;
  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition("QB_Premier");
  doc->m_strPath = qbw.c_str();
  doc->m_strTitle = "Harbour Supplies";
  s.opened = doc->OpenCompanyFile(qbw.c_str()) == 1;
  if (s.opened) {
    const CTime upTo(2024, 5, 12, 23, 59, 59);
    s.valued = doc->Process(&upTo) == TRUE;
  }
  s.error = static_cast<LPCTSTR>(doc->m_strError);
  s.lastUpTo = Day(doc->m_pLastUpToDate);
  const std::string folder = testenv::on_disk(static_cast<LPCTSTR>(doc->GetDataFolder()));
  doc.reset();
  s.eventLog = testenv::read_file(folder + "/qbevent.log");
  return s;
}

// "2024-05-09" from a stored "2024-05-09T23:59:59+00:00".
std::string StoredDay(const systest::Books& b) {
  auto it = b.progress.find("LastUpToDate");
  return it == b.progress.end() ? "none" : it->second.substr(0, 10);
}

std::string FaultyCompany(const testenv::ScopedEnv& env, int n) {
  const std::string qbw = testcompany::make_company(env, "faulty", testcompany::fixture(kFixture));
  qbstandin::CompanyFile file(qbw);
  qbstandin::Fault fault;
  fault.request_number = n;
  fault.hresult = static_cast<int32_t>(0x80040400u);
  fault.description = kInjected;
  file.set_faults({fault});
  return qbw;
}

void ClearFaults(const std::string& qbw) {
  qbstandin::CompanyFile file(qbw);
  file.set_faults({});
}

// QuickBooks' opening valuation: its report of the day before the start.
const char kOpeningReport[] = "GeneralSummaryReportQueryRq 2024-05-05";

class ResumeAfterFailure : public ::testing::Test {
 protected:
  // The reference: a run that never fails.
  void SetUp() override {
    const std::string qbw = testcompany::make_company(env_, "clean", testcompany::fixture(kFixture));
    const Session s = RunValuation(qbw);
    ASSERT_TRUE(s.valued) << s.error;
    clean_ = systest::ReadBooks(qbw, kDays);
    requests_ = systest::Requests(s.eventLog);
  }

  // The request numbers of the clean run that `which` selects.
  template <class Which>
  std::vector<int> Numbers(Which which) const {
    std::vector<int> out;
    for (size_t i = 0; i < requests_.size(); ++i)
      if (which(requests_[i])) out.push_back(static_cast<int>(i) + 1);
    return out;
  }

  // The last day the run stored before request n failed: the day before
  // the one whose queries it belongs to (each day's first query is the
  // invoices'); the day before the start while the run read its lists.
  std::string DayBeforeFailure(int n) const {
    std::string stored = kDays[0];
    for (int i = 0; i < n; ++i) {
      if (requests_[i].rfind("InvoiceQueryRq ", 0) != 0) continue;
      const std::string day = requests_[i].substr(15);
      for (size_t d = 1; d < kDays.size(); ++d)
        if (kDays[d] == day) stored = kDays[d - 1];
    }
    return stored;
  }

  std::string Trace(int n) const {
    return "request " + std::to_string(n) + " of " + std::to_string(requests_.size()) + " fails: " + requests_[n - 1];
  }

  testenv::ScopedEnv env_;
  systest::Books clean_;
  std::vector<std::string> requests_;
};

}  // namespace

TEST_F(ResumeAfterFailure, CleanRunLeavesTheFifoValuesOfEachDay) {
  // Worked by hand, oldest units out first:
  //   05-06 Widget 5 @ 1.00 + 5 @ 2.00, 6 sold: 4 @ 2.00
  //   05-07 Bolt 10 @ 0.40 + 10 @ 0.80, 4 sold: 6 @ 0.40 + 10 @ 0.80
  //   05-08 the build takes Widget 2 @ 2.00 and Bolt 4 @ 0.40: Kit 2 worth
  //         5.60; Widget 2 @ 2.00 + 4 @ 3.00, Bolt 2 @ 0.40 + 10 @ 0.80
  //   05-09 Kit 1 sold at 2.80, Widget 1 @ 2.00 sold
  //   05-11 Bolt 2 @ 0.40 written off
  //   05-12 Widget 1 @ 2.00 and 1 @ 3.00 sold, 1 returned at 3.00; Kit sold
  const std::map<std::string, std::string> fifo = {
      {"2024-05-05 Bolt", "10 4.00"},  {"2024-05-05 Kit", "0 0.00"}, {"2024-05-05 Widget", "5 5.00"},
      {"2024-05-06 Bolt", "10 4.00"},  {"2024-05-06 Kit", "0 0.00"}, {"2024-05-06 Widget", "4 8.00"},
      {"2024-05-07 Bolt", "16 10.40"}, {"2024-05-07 Kit", "0 0.00"}, {"2024-05-07 Widget", "4 8.00"},
      {"2024-05-08 Bolt", "12 8.80"},  {"2024-05-08 Kit", "2 5.60"}, {"2024-05-08 Widget", "6 16.00"},
      {"2024-05-09 Bolt", "12 8.80"},  {"2024-05-09 Kit", "1 2.80"}, {"2024-05-09 Widget", "5 14.00"},
      {"2024-05-10 Bolt", "12 8.80"},  {"2024-05-10 Kit", "1 2.80"}, {"2024-05-10 Widget", "5 14.00"},
      {"2024-05-11 Bolt", "10 8.00"},  {"2024-05-11 Kit", "1 2.80"}, {"2024-05-11 Widget", "5 14.00"},
      {"2024-05-12 Bolt", "10 8.00"},  {"2024-05-12 Kit", "0 0.00"}, {"2024-05-12 Widget", "4 12.00"},
  };
  EXPECT_EQ(fifo, clean_.valuation);
  EXPECT_EQ("5.600000", clean_.buildValues["K-1"]);
  EXPECT_EQ("2024-05-12T23:59:59+00:00", clean_.progress["LastUpToDate"]);
  EXPECT_EQ("2024-05-06T00:00:00+00:00", clean_.progress["StartDate"]);
  // several days post, so that failures fall between postings
  EXPECT_GE(clean_.adjustments.size(), 5u) << systest::Describe(clean_);
  // the failures below must hit the opening report and postings
  EXPECT_EQ(1u, Numbers([](const std::string& r) { return r == kOpeningReport; }).size());
  EXPECT_GE(Numbers([](const std::string& r) { return r.rfind("InventoryAdjustmentAddRq", 0) == 0; }).size(), 5u);
}

TEST_F(ResumeAfterFailure, SecondRunAfterAFailedRequestValuesAsACleanRun) {
  for (int n = 1; n <= static_cast<int>(requests_.size()); ++n) {
    SCOPED_TRACE(Trace(n));
    const std::string qbw = FaultyCompany(env_, n);
    const Session failed = RunValuation(qbw);
    EXPECT_FALSE(failed.valued);
    EXPECT_NE(std::string::npos, failed.error.find(kInjected)) << failed.error;

    // The days before the failure are valued, stored and booked as in the
    // clean run; the document knows the same last valued day as the file.
    const systest::Books kept = systest::ReadBooks(qbw, kDays);
    const std::string stored = StoredDay(kept);
    EXPECT_EQ(DayBeforeFailure(n), stored);
    if (failed.opened) {
      EXPECT_EQ(stored, failed.lastUpTo == "none" ? kDays[0] : failed.lastUpTo);
    }
    for (const auto& v : clean_.valuation) {
      if (v.first.substr(0, 10) <= stored) {
        EXPECT_EQ(v.second, kept.valuation.at(v.first)) << v.first;
      }
    }

    ClearFaults(qbw);
    const Session again = RunValuation(qbw);
    ASSERT_TRUE(again.valued) << again.error;
    EXPECT_EQ("2024-05-12", again.lastUpTo);
    const systest::Books resumed = systest::ReadBooks(qbw, kDays);
    EXPECT_EQ(clean_.valuation, resumed.valuation) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.progress, resumed.progress);
    EXPECT_EQ(clean_.buildValues, resumed.buildValues);
  }
}

// Without QuickBooks' opening valuation the items that need opening lots
// cannot be valued: the day fails rather than being stored with them short
// (which would keep Bolt at 9.60 instead of 10.40 on the 7th for good).
TEST_F(ResumeAfterFailure, FailedOpeningValuationFailsTheDay) {
  const std::vector<int> numbers = Numbers([](const std::string& r) { return r == kOpeningReport; });
  ASSERT_EQ(1u, numbers.size());
  const int n = numbers[0];
  SCOPED_TRACE(Trace(n));
  const std::string qbw = FaultyCompany(env_, n);
  const Session failed = RunValuation(qbw);
  EXPECT_FALSE(failed.valued);
  EXPECT_NE(std::string::npos, failed.error.find(kInjected)) << failed.error;
  const systest::Books kept = systest::ReadBooks(qbw, kDays);
  EXPECT_EQ(kDays[0], StoredDay(kept));
  EXPECT_TRUE(kept.adjustments.empty()) << systest::Describe(kept);
  ClearFaults(qbw);
  RunValuation(qbw);
  const systest::Books resumed = systest::ReadBooks(qbw, kDays);
  EXPECT_TRUE(clean_ == resumed) << systest::Difference(clean_, resumed);
}

// A day whose postings or whose storing fail part way keeps the adjustments
// it already posted; the second run deletes them before valuing the day
// again, so it posts exactly the adjustments of a clean run: no second
// build adjustment on a build day whose storing failed, and no second share
// of an item's gap over sales already adjusted.
TEST_F(ResumeAfterFailure, SecondRunAfterAFailedRequestPostsAsACleanRun) {
  for (int n = 1; n <= static_cast<int>(requests_.size()); ++n) {
    SCOPED_TRACE(Trace(n));
    const std::string qbw = FaultyCompany(env_, n);
    RunValuation(qbw);
    ClearFaults(qbw);
    RunValuation(qbw);
    const systest::Books resumed = systest::ReadBooks(qbw, kDays);
    EXPECT_EQ(clean_.adjustments, resumed.adjustments) << systest::Difference(clean_, resumed);
  }
}
