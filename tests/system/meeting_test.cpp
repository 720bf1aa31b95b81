// The valuation program and the removal tool meet only in the company file:
// what one stores and posts, the other must read and undo so that the next
// valuation gives the books of a clean run. Both documents run here one after
// the other on the same file, each in its own QuickBooks session.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Quarnel/quarneldoc.h"
#include "Strikel/strikeldoc.h"
#include "qbstandin/company.h"
#include "tests/support/lost_reply.h"
#include "tests/support/refused_deletes.h"
#include "tests/support/testenv.h"
#include "tests/system/system_books.h"

namespace {

const char kFixture[] = "system_week_with_build.xml";
const std::vector<std::string> kDays = {"2024-05-05", "2024-05-06", "2024-05-07", "2024-05-08",
                                        "2024-05-09", "2024-05-10", "2024-05-11", "2024-05-12"};

std::unique_ptr<CQuarnelDoc> OpenValuation(const std::string& qbw) {
  auto doc = std::make_unique<CQuarnelDoc>();
  doc->SetEdition("QB_Premier");
  doc->m_strPath = qbw.c_str();
  doc->m_strTitle = "Harbour Supplies";
  EXPECT_EQ(1, doc->OpenCompanyFile(qbw.c_str())) << doc->m_strError;
  return doc;
}

// A valuation session on a file whose start date is stored: up to the day.
void ValueUpTo(const std::string& qbw, int day) {
  auto doc = OpenValuation(qbw);
  ASSERT_NE(nullptr, doc->m_pStartDate);
  const CTime upTo(2024, 5, day, 23, 59, 59);
  EXPECT_TRUE(doc->Process(&upTo)) << doc->m_strError;
}

// A first valuation from a new start day, as the main dialog starts one.
void ValueFreshly(const std::string& qbw, int startDay, int upToDay) {
  auto doc = OpenValuation(qbw);
  ASSERT_EQ(nullptr, doc->m_pStartDate);
  ASSERT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
  doc->m_pStartDate = new CTime(2024, 5, startDay, 0, 0, 0);
  ASSERT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  const CTime upTo(2024, 5, upToDay, 23, 59, 59);
  EXPECT_TRUE(doc->Process(&upTo)) << doc->m_strError;
}

std::unique_ptr<CStrikelDoc> OpenRemoval(const std::string& qbw) {
  auto doc = std::make_unique<CStrikelDoc>();
  doc->m_strPath = qbw.c_str();
  EXPECT_EQ(1, doc->OpenCompanyFile(qbw.c_str())) << doc->m_strError;
  return doc;
}

using testenv::replaced;

class ValuationAndRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string qbw = testcompany::make_company(env_, "clean", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 12);
    clean_ = systest::ReadBooks(qbw, kDays);
    ASSERT_EQ("2024-05-12T23:59:59+00:00", clean_.progress["LastUpToDate"]);
  }

  // A company valued up to the 9th, then all its valuation removed.
  std::string ValuedAndRemoved() {
    const std::string qbw = testcompany::make_company(env_, "removed", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 9);
    auto removal = OpenRemoval(qbw);
    EXPECT_EQ(1, removal->RemoveAllValuation()) << removal->m_strError;
    return qbw;
  }

  // The books of a clean run of the same week started on the 8th.
  systest::Books StartedOnThe8th() {
    const std::string qbw = testcompany::make_company(
        env_, "started on the 8th",
        replaced(replaced(testcompany::fixture(kFixture), "2024-05-06T00:00:00", "2024-05-08T00:00:00"),
                 "2024-05-05T23:59:59", "2024-05-07T23:59:59"));
    ValueUpTo(qbw, 12);
    return systest::ReadBooks(qbw, kDays);
  }

  testenv::ScopedEnv env_;
  systest::Books clean_;
};

}  // namespace

TEST_F(ValuationAndRemoval, RemovalAfterADayThenValuationGivesTheBooksOfACleanRun) {
  struct Case {
    const char* what;
    int firstUpTo;  // the first valuation's up-to day
    int keep;       // the removal keeps the valuation up to this day
  } const cases[] = {
      // the build of the 8th and everything after it valued again
      {"removed from the day of the build on", 12, 7},
      // the build's day kept, its value already stored
      {"removed after the day of the build", 12, 8},
      {"removed after the first day", 12, 6},
      // only the last day, which has two adjustments
      {"removed the last day alone", 12, 11},
      // a removal within a period valued only part way
      {"removed after the build, valued up to the 9th", 9, 8},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string qbw =
        testcompany::make_company(env_, "period" + std::to_string(++n), testcompany::fixture(kFixture));
    ValueUpTo(qbw, c.firstUpTo);
    {
      auto removal = OpenRemoval(qbw);
      ASSERT_NE(nullptr, removal->m_pLastUpToDate);
      EXPECT_EQ(c.firstUpTo, removal->m_pLastUpToDate->GetDay());
      const CTime keep = CStrikelDoc::EndOfDay(CTime(2024, 5, c.keep, 12, 0, 0));
      ASSERT_EQ(1, removal->RemoveValuationAfter(keep)) << removal->m_strError;
    }
    // What the removal left: the kept days as the clean run booked them,
    // nothing posted after them, the kept day stored as the last one.
    const systest::Books removed = systest::ReadBooks(qbw, kDays);
    char kept[16];
    snprintf(kept, sizeof kept, "2024-05-%02d", c.keep);
    EXPECT_EQ(std::string(kept) + "T23:59:59+00:00", removed.progress.at("LastUpToDate"));
    EXPECT_EQ(clean_.progress.at("StartDate"), removed.progress.at("StartDate"));
    for (const auto& v : clean_.valuation) {
      if (v.first.substr(0, 10) <= kept) {
        EXPECT_EQ(v.second, removed.valuation.at(v.first)) << v.first;
      }
    }
    for (const std::string& a : removed.adjustments) EXPECT_LE(a.substr(0, 10), kept) << a;

    // The valuation resumes on the day after the kept one.
    {
      auto doc = OpenValuation(qbw);
      ASSERT_NE(nullptr, doc->m_pLastUpToDate);
      EXPECT_EQ(c.keep, doc->m_pLastUpToDate->GetDay());
    }
    ValueUpTo(qbw, 12);
    const systest::Books again = systest::ReadBooks(qbw, kDays);
    EXPECT_TRUE(clean_ == again) << systest::Difference(clean_, again);
  }
}

TEST_F(ValuationAndRemoval, FullRemovalLeavesTheOriginalBooksAndANewStartWorks) {
  const std::string original = testcompany::make_company(env_, "original", testcompany::fixture(kFixture));
  const systest::Books before = systest::ReadBooks(original, kDays);
  const std::string qbw = ValuedAndRemoved();
  const systest::Books removed = systest::ReadBooks(qbw, kDays);
  EXPECT_EQ(before.valuation, removed.valuation) << systest::Difference(before, removed);
  EXPECT_TRUE(removed.adjustments.empty()) << systest::Describe(removed);
  const std::map<std::string, std::string> reset = {{"LastExecTime", "0"}, {"LastUpToDate", "0"}, {"StartDate", "0"}};
  EXPECT_EQ(reset, removed.progress);

  // The file reads as never valued; the removal tool sees no period either.
  {
    auto removal = OpenRemoval(qbw);
    EXPECT_EQ(nullptr, removal->m_pStartDate);
    EXPECT_EQ(nullptr, removal->m_pLastUpToDate);
  }

  const systest::Books reference = StartedOnThe8th();
  ValueFreshly(qbw, 8, 12);
  const systest::Books fresh = systest::ReadBooks(qbw, kDays);
  EXPECT_EQ("2024-05-08T00:00:00+00:00", fresh.progress.at("StartDate"));
  EXPECT_EQ("2024-05-12T23:59:59+00:00", fresh.progress.at("LastUpToDate"));
  EXPECT_EQ(reference.valuation, fresh.valuation) << systest::Difference(reference, fresh);
  EXPECT_EQ(reference.adjustments, fresh.adjustments) << systest::Difference(reference, fresh);
}

// The full removal leaves each build's stored "BuildValue" (5.60 from the
// valuation started on the 6th); the new valuation from the 8th values the
// build at 5.40 and must store that, since a later run reads the stored
// value back as the cost of the Kits (a stale 5.60 would post +0.10 for the
// Kit sold on the 9th and book the Kit left at 2.80 instead of 2.70).
TEST_F(ValuationAndRemoval, NewStartAfterFullRemovalValuesBuildsAfresh) {
  const std::string qbw = ValuedAndRemoved();
  const systest::Books reference = StartedOnThe8th();
  // in two runs, so that the second reads the build's stored value
  ValueFreshly(qbw, 8, 8);
  ValueUpTo(qbw, 12);
  const systest::Books fresh = systest::ReadBooks(qbw, kDays);
  EXPECT_EQ(reference.buildValues, fresh.buildValues);
  EXPECT_EQ(reference.valuation, fresh.valuation) << systest::Difference(reference, fresh);
  EXPECT_EQ(reference.adjustments, fresh.adjustments) << systest::Difference(reference, fresh);
}

// The week with one more sale of Bolts on the 7th, pending (`pending`) or
// finalized; taking 6 of the oldest Bolts, it makes the build of the 8th
// take Bolts at 0.80 instead of 0.40.
std::string WithSecondBoltSale(bool pending) {
  return replaced(testcompany::fixture(kFixture), "</SalesReceiptRet>",
                  std::string("</SalesReceiptRet>\n  <SalesReceiptRet><CustomerRef><FullName>Marina Cafe</FullName>"
                              "</CustomerRef><TxnDate>2024-05-07</TxnDate><RefNumber>SR-2</RefNumber><IsPending>") +
                      (pending ? "true" : "false") +
                      "</IsPending><SalesReceiptLineRet><ItemRef><FullName>Bolt</FullName></ItemRef>"
                      "<Quantity>6</Quantity><Amount>9.00</Amount></SalesReceiptLineRet></SalesReceiptRet>");
}

// A sale left pending is finalized after the week was valued; the valuation
// is removed after the 6th and run again, up to the build's day and then to
// the end. The build's new FIFO value (7.20) replaces the stored 5.60, so
// that the second run takes the Kits at their new cost.
TEST_F(ValuationAndRemoval, RemovalThenFinalizedSaleValuesTheBuildAfresh) {
  const std::string reference = testcompany::make_company(env_, "finalized", WithSecondBoltSale(false));
  ValueUpTo(reference, 12);
  const systest::Books expected = systest::ReadBooks(reference, kDays);

  const std::string qbw = testcompany::make_company(env_, "pending", WithSecondBoltSale(true));
  ValueUpTo(qbw, 12);
  {
    auto removal = OpenRemoval(qbw);
    ASSERT_EQ(1, removal->RemoveValuationAfter(CStrikelDoc::EndOfDay(CTime(2024, 5, 6, 12, 0, 0))))
        << removal->m_strError;
  }
  {
    // the user finalizes the sale in QuickBooks
    qbstandin::CompanyFile file(qbw);
    for (qbstandin::Record r : file.records("SalesReceipt")) {
      const size_t at = r.ret.find("<IsPending>true</IsPending>");
      if (at == std::string::npos) continue;
      r.ret.replace(at, 27, "<IsPending>false</IsPending>");
      r.pending = false;
      qbstandin::CompanyFile::Transaction write(file);
      file.update(r);
      write.commit();
    }
  }
  ValueUpTo(qbw, 8);
  ValueUpTo(qbw, 12);
  const systest::Books again = systest::ReadBooks(qbw, kDays);
  EXPECT_EQ(expected.buildValues, again.buildValues);
  EXPECT_EQ(expected.valuation, again.valuation) << systest::Difference(expected, again);
  EXPECT_EQ(expected.adjustments, again.adjustments) << systest::Difference(expected, again);
}

// A removal that QuickBooks fails part way is run again, then the valuation:
// whichever request of the removal failed, the books end as a clean run's.
TEST_F(ValuationAndRemoval, RemovalRunAgainAfterAFailedRequestThenValuationGivesTheBooksOfACleanRun) {
  const CTime keep = CStrikelDoc::EndOfDay(CTime(2024, 5, 7, 12, 0, 0));
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  // the requests of a removal that does not fail
  size_t requests = 0;
  {
    const std::string qbw = testcompany::make_company(env_, "counted", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 12);
    auto removal = OpenRemoval(qbw);
    ASSERT_EQ(1, removal->RemoveValuationAfter(keep)) << removal->m_strError;
    removal.reset();
    requests = systest::Requests(testenv::read_file(logPath)).size();
  }
  // opening, the adjustments' query, a delete for each of the five
  // adjustments after the 7th, the stored day
  ASSERT_GE(requests, 2u + 1u + 5u + 1u);

  for (size_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE("request " + std::to_string(n) + " of the removal fails");
    const std::string qbw = testcompany::make_company(env_, "faulty", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 12);
    {
      qbstandin::CompanyFile file(qbw);
      qbstandin::Fault fault;
      fault.request_number = static_cast<int>(n);
      fault.hresult = static_cast<int32_t>(0x80040400u);
      fault.description = "The request processor was interrupted.";
      file.set_faults({fault});
    }
    {
      CStrikelDoc removal;
      const bool removed = removal.OpenCompanyFile(qbw.c_str()) == 1 && removal.RemoveValuationAfter(keep) == 1;
      EXPECT_FALSE(removed);
      EXPECT_NE(std::string::npos, std::string(removal.m_strError).find("interrupted")) << removal.m_strError;
    }
    {
      qbstandin::CompanyFile file(qbw);
      file.set_faults({});
    }
    {
      auto removal = OpenRemoval(qbw);
      ASSERT_NE(nullptr, removal->m_pLastUpToDate);
      ASSERT_EQ(1, removal->RemoveValuationAfter(keep)) << removal->m_strError;
    }
    ValueUpTo(qbw, 12);
    const systest::Books again = systest::ReadBooks(qbw, kDays);
    EXPECT_TRUE(clean_ == again) << systest::Difference(clean_, again);
  }
}

// QuickBooks refuses every request of one name with an error status: the
// removal, full or of a period, fails with QuickBooks' message (a refused
// company record fails the open with no text of its own). The stored
// progress is as it was, or, once the removal stored its first value, as
// that value says: the period removal valued up to the kept day, the full
// removal started on its start day with nothing valued; either way every
// adjustment of ours that is left lies after the stored day. Run again once
// QuickBooks takes the requests, the removal finishes, and a valuation then
// gives the books of a clean run.
TEST_F(ValuationAndRemoval, StatusRefusalOfEachRequestNameOfARemovalFailsItAndARetryFinishesIt) {
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  const CTime keep = CStrikelDoc::EndOfDay(CTime(2024, 5, 7, 12, 0, 0));
  for (const bool period : {false, true}) {
    SCOPED_TRACE(period ? "removal after the 7th" : "full removal");
    std::vector<std::string> names;
    {
      const std::string qbw = testcompany::make_company(env_, "counted", testcompany::fixture(kFixture));
      ValueUpTo(qbw, 12);
      auto removal = OpenRemoval(qbw);
      ASSERT_EQ(1, period ? removal->RemoveValuationAfter(keep) : removal->RemoveAllValuation()) << removal->m_strError;
      removal.reset();
      for (const std::string& r : systest::Requests(testenv::read_file(logPath))) {
        const std::string name = r.substr(0, r.find(' '));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
    }
    // the progress is stored before the deletes
    const std::vector<std::string> sent = {"HostQueryRq", "CompanyQueryRq", "DataExtModRq",
                                           "InventoryAdjustmentQueryRq", "TxnDelRq"};
    EXPECT_EQ(sent, names);

    for (const std::string& name : names) {
      SCOPED_TRACE(name + " refused");
      const std::string qbw = testcompany::make_company(env_, "faulty", testcompany::fixture(kFixture));
      ValueUpTo(qbw, 12);
      qbstandin::Fault fault;
      fault.request_name = name;
      fault.status_code = 3170;
      fault.status_message = "QuickBooks could not take " + name + ": the record is in use by another user.";
      qbstandin::CompanyFile(qbw).set_faults({fault});
      {
        CStrikelDoc removal;
        const bool opened = removal.OpenCompanyFile(qbw.c_str()) == 1;
        const bool removed =
            opened && (period ? removal.RemoveValuationAfter(keep) : removal.RemoveAllValuation()) == 1;
        EXPECT_FALSE(removed);
        const std::string error(removal.m_strError);
        if (name == "CompanyQueryRq")
          EXPECT_FALSE(opened);
        else if (name == "TxnDelRq")
          // QuickBooks' message, then how many of ours are left
          EXPECT_EQ(fault.status_message + "\n\n" + (period ? "5 of the 5" : "7 of the 7") +
                        " FIFO valuation adjustments " + (period ? "after 05/07/2024 " : "") + "remain in the file.",
                    error.substr(0, error.find("  ")))
              << error;
        else
          EXPECT_EQ(std::string(fault.status_message), error);
      }
      std::map<std::string, std::string> stored = clean_.progress;
      if (name == "InventoryAdjustmentQueryRq" || name == "TxnDelRq")
        stored["LastUpToDate"] = period ? "2024-05-07T23:59:59+00:00" : "0";
      EXPECT_EQ(stored, systest::ReadBooks(qbw, kDays).progress);

      qbstandin::CompanyFile(qbw).set_faults({});
      {
        auto removal = OpenRemoval(qbw);
        ASSERT_NE(nullptr, period ? removal->m_pLastUpToDate : removal->m_pStartDate);
        ASSERT_EQ(1, period ? removal->RemoveValuationAfter(keep) : removal->RemoveAllValuation())
            << removal->m_strError;
      }
      const systest::Books removed = systest::ReadBooks(qbw, kDays);
      if (period) {
        for (const std::string& a : removed.adjustments) EXPECT_LE(a.substr(0, 10), "2024-05-07") << a;
        ValueUpTo(qbw, 12);
        const systest::Books again = systest::ReadBooks(qbw, kDays);
        EXPECT_TRUE(clean_ == again) << systest::Difference(clean_, again);
      } else {
        EXPECT_TRUE(removed.adjustments.empty()) << systest::Describe(removed);
        ValueFreshly(qbw, 6, 12);
        const systest::Books again = systest::ReadBooks(qbw, kDays);
        EXPECT_EQ(clean_.valuation, again.valuation) << systest::Difference(clean_, again);
        EXPECT_EQ(clean_.adjustments, again.adjustments) << systest::Difference(clean_, again);
        EXPECT_EQ(clean_.buildValues, again.buildValues);
      }
    }
  }
}

// A full removal stopped at any of its requests, its resets included: the
// file holds its start date until the removal's very last request, so the
// removal is offered again (as for a valued file, or for one started with
// nothing valued once the last valued day is reset), and run again it
// finishes; a new valuation then gives the books of a clean run.
TEST_F(ValuationAndRemoval, FullRemovalStoppedAtAnyRequestLeavesAFileThatReadsAsItIs) {
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  size_t requests = 0;
  {
    const std::string qbw = testcompany::make_company(env_, "counted", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 12);
    auto removal = OpenRemoval(qbw);
    ASSERT_EQ(1, removal->RemoveAllValuation()) << removal->m_strError;
    removal.reset();
    requests = systest::Requests(testenv::read_file(logPath)).size();
  }
  // opening, the reset of the last valued day, the adjustments' query, seven
  // deletes, the two other resets
  ASSERT_EQ(2u + 1u + 1u + 7u + 2u, requests);

  for (size_t n = 1; n <= requests; ++n) {
    SCOPED_TRACE("request " + std::to_string(n) + " of the removal fails");
    const std::string qbw = testcompany::make_company(env_, "faulty", testcompany::fixture(kFixture));
    ValueUpTo(qbw, 12);
    qbstandin::Fault fault;
    fault.request_number = static_cast<int>(n);
    fault.hresult = static_cast<int32_t>(0x80040400u);
    fault.description = "The request processor was interrupted.";
    qbstandin::CompanyFile(qbw).set_faults({fault});
    {
      CStrikelDoc removal;
      EXPECT_FALSE(removal.OpenCompanyFile(qbw.c_str()) == 1 && removal.RemoveAllValuation() == 1);
    }
    qbstandin::CompanyFile(qbw).set_faults({});

    {
      auto removal = OpenRemoval(qbw);
      ASSERT_NE(nullptr, removal->m_pStartDate);
      // valued while the last valued day was not reset yet
      EXPECT_EQ(n <= 3, removal->m_pLastUpToDate != nullptr);
      ASSERT_EQ(1, removal->RemoveAllValuation()) << removal->m_strError;
    }
    const systest::Books left = systest::ReadBooks(qbw, kDays);
    EXPECT_TRUE(left.adjustments.empty()) << systest::Describe(left);
    const std::map<std::string, std::string> reset = {{"LastExecTime", "0"}, {"LastUpToDate", "0"}, {"StartDate", "0"}};
    EXPECT_EQ(reset, left.progress);
    ValueFreshly(qbw, 6, 12);
    const systest::Books again = systest::ReadBooks(qbw, kDays);
    EXPECT_EQ(clean_.valuation, again.valuation) << systest::Difference(clean_, again);
    EXPECT_EQ(clean_.adjustments, again.adjustments) << systest::Difference(clean_, again);
    EXPECT_EQ(clean_.buildValues, again.buildValues);
  }
}

// The valuation program and the removal tool judge QuickBooks' answer to a
// store by one rule: a warning says the value was stored, an error that it
// was not. (The stand-in answers a faulted request without running it, so
// only the programs' verdicts are compared here, not the file.)
TEST_F(ValuationAndRemoval, BothProgramsJudgeAStoreByTheSameRule) {
  struct {
    int code;
    bool accepted;
  } const cases[] = {{530, true}, {3170, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.code));
    const std::string qbw =
        testcompany::make_company(env_, "rule" + std::to_string(c.code), testcompany::fixture(kFixture));
    ValueUpTo(qbw, 9);
    qbstandin::Fault fault;
    fault.request_name = "DataExtModRq";
    fault.status_code = c.code;
    fault.status_message = "QuickBooks says " + std::to_string(c.code) + ".";
    qbstandin::CompanyFile(qbw).set_faults({fault});
    {
      auto doc = OpenValuation(qbw);
      const CTime upTo(2024, 5, 10, 23, 59, 59);
      EXPECT_EQ(c.accepted, doc->Process(&upTo) == TRUE) << doc->m_strError;
    }
    {
      auto removal = OpenRemoval(qbw);
      EXPECT_EQ(c.accepted, removal->RemoveValuationAfter(CStrikelDoc::EndOfDay(CTime(2024, 5, 8, 12, 0, 0))) == 1)
          << removal->m_strError;
      if (!c.accepted) {
        EXPECT_EQ(fault.status_message, std::string(removal->m_strError));
      }
    }
  }
}

// ---- A removal refused or stopped part way, then either program ----------
//
// Whatever the user runs after a removal that QuickBooks refused or that was
// stopped at any request, the same removal again or a valuation, it ends in
// the books of a clean run or fails loudly; never does it report success
// over other books. The file is valued up to the 11th; the period removal
// keeps the valuation up to the 7th; the valuation then goes up to the 12th.

namespace {

const CTime kKeep = CStrikelDoc::EndOfDay(CTime(2024, 5, 7, 12, 0, 0));

struct Outcome {
  bool offered = true;  // the programs offer this step on the file as it is
  bool ok = false;
  std::string error;
};

// The valuation as the main dialog runs it: from the stored start date, or,
// on a file that holds none, from a new start on the 6th; up to the 12th.
Outcome RunValuation(const std::string& qbw) {
  auto doc = OpenValuation(qbw);
  Outcome o;
  if (doc->m_pStartDate == nullptr) {
    EXPECT_EQ(1, doc->DefineDataExtensions()) << doc->m_strError;
    doc->m_pStartDate = new CTime(2024, 5, 6, 0, 0, 0);
    EXPECT_EQ(1, doc->SaveStartDate()) << doc->m_strError;
  }
  const CTime upTo(2024, 5, 12, 23, 59, 59);
  o.ok = doc->Process(&upTo) == TRUE;
  o.error = static_cast<LPCTSTR>(doc->m_strError);
  return o;
}

// The removal as the removal tool offers it: the full one on a file that
// holds a start date, the period one on a file valued up to the kept day
// or later.
Outcome RunRemoval(const std::string& qbw, bool period) {
  CStrikelDoc doc;
  Outcome o;
  if (doc.OpenCompanyFile(qbw.c_str()) != 1) {
    o.error = static_cast<LPCTSTR>(doc.m_strError);
    return o;
  }
  o.offered = period ? doc.m_pStartDate != nullptr && doc.m_pLastUpToDate != nullptr && !(kKeep > *doc.m_pLastUpToDate)
                     : doc.m_pStartDate != nullptr;
  if (o.offered) o.ok = (period ? doc.RemoveValuationAfter(kKeep) : doc.RemoveAllValuation()) == 1;
  o.error = static_cast<LPCTSTR>(doc.m_strError);
  return o;
}

// The books without the moment of the start, which a new start sets anew.
systest::Books WithoutExecTime(systest::Books b) {
  b.progress.erase("LastExecTime");
  return b;
}

// The TxnID of the first of our adjustments dated `day`.
std::string PostedOn(const std::string& qbw, const std::string& day) {
  for (const qbstandin::Record& r : qbstandin::CompanyFile(qbw).records("InventoryAdjustment"))
    if (r.memo == "FIFO valuation" && r.txn_date == day) return r.id;
  ADD_FAILURE() << "no adjustment of ours on " << day;
  return "";
}

class RefusedOrStoppedRemoval : public ValuationAndRemoval {
 protected:
  void SetUp() override {
    ValuationAndRemoval::SetUp();
    for (const bool period : {false, true}) {
      const std::string qbw = ValuedUpToThe11th("reference");
      ASSERT_TRUE(RunRemoval(qbw, period).ok);
      removed_[period] = systest::ReadBooks(qbw, kDays);
    }
    EXPECT_TRUE(removed_[false].adjustments.empty()) << systest::Describe(removed_[false]);
    EXPECT_EQ("2024-05-07T23:59:59+00:00", removed_[true].progress["LastUpToDate"]);
  }

  std::string ValuedUpToThe11th(const std::string& name) {
    const std::string qbw = testcompany::make_company(env_, name, testcompany::fixture(kFixture));
    ValueUpTo(qbw, 11);
    return qbw;
  }

  // A valuation that says it completed left the books of a clean run.
  void ExpectCleanValuation(const std::string& qbw, const Outcome& o) {
    ASSERT_TRUE(o.ok) << o.error;
    const systest::Books books = systest::ReadBooks(qbw, kDays);
    EXPECT_TRUE(WithoutExecTime(clean_) == WithoutExecTime(books)) << systest::Difference(clean_, books);
  }
  // A removal that says it succeeded left the books of a clean removal.
  void ExpectCleanRemoval(const std::string& qbw, bool period, const Outcome& o) {
    ASSERT_TRUE(o.offered);
    ASSERT_TRUE(o.ok) << o.error;
    const systest::Books books = systest::ReadBooks(qbw, kDays);
    EXPECT_TRUE(removed_[period] == books) << systest::Difference(removed_[period], books);
  }

  systest::Books removed_[2];  // a clean removal of the file valued up to the 11th: [period]
};

}  // namespace

TEST_F(RefusedOrStoppedRemoval, ADeleteRefusedForGoodOrOnceEndsInCleanBooksOrALoudStop) {
  for (const bool period : {true, false}) {
    for (const bool forGood : {true, false}) {
      for (const bool valuationNext : {true, false}) {
        SCOPED_TRACE(std::string(period ? "removal after the 7th" : "full removal") + ", a delete refused " +
                     (forGood ? "for good" : "once") + ", then " +
                     (valuationNext ? "a valuation" : "the removal again"));
        const std::string qbw = ValuedUpToThe11th("refused");
        // the period removal's first day after the kept one; the full
        // removal's second day, so that the valuation values a day first
        const std::string day = period ? "2024-05-08" : "2024-05-07";
        testcom::RefusedDeletes refused;
        refused.Refuse(PostedOn(qbw, day), forGood ? -1 : 1);

        // The removal fails with QuickBooks' message and what is left.
        const Outcome first = RunRemoval(qbw, period);
        EXPECT_FALSE(first.ok);
        EXPECT_EQ(0u, first.error.find(std::string(testcom::RefusedDeletes::kClosingDateMessage) + "\n\n1 of the "))
            << first.error;
        EXPECT_NE(std::string::npos,
                  first.error.find(period ? " FIFO valuation adjustments after 05/07/2024 remains in the file."
                                          : " FIFO valuation adjustments remains in the file."))
            << first.error;
        // What is left lies after the stored day: the file is valued up to
        // the kept day, or started with nothing valued.
        const systest::Books left = systest::ReadBooks(qbw, kDays);
        EXPECT_EQ(period ? "2024-05-07T23:59:59+00:00" : "0", left.progress.at("LastUpToDate"));
        EXPECT_EQ(clean_.progress.at("StartDate"), left.progress.at("StartDate"));
        EXPECT_EQ(removed_[period].adjustments.size() + 1, left.adjustments.size()) << systest::Describe(left);

        if (valuationNext) {
          const Outcome next = RunValuation(qbw);
          if (forGood) {
            // stopped loudly on the day that kept its adjustment
            EXPECT_FALSE(next.ok);
            EXPECT_NE(std::string::npos, next.error.find(testcom::RefusedDeletes::kClosingDateMessage)) << next.error;
            EXPECT_GT(day, systest::ReadBooks(qbw, kDays).progress.at("LastUpToDate").substr(0, 10));
          } else {
            ExpectCleanValuation(qbw, next);
            continue;
          }
        } else {
          const Outcome next = RunRemoval(qbw, period);
          EXPECT_TRUE(next.offered);
          if (forGood) {
            EXPECT_FALSE(next.ok);
            EXPECT_EQ(0u, next.error.find(std::string(testcom::RefusedDeletes::kClosingDateMessage) + "\n\n1 of the "))
                << next.error;
          } else {
            ExpectCleanRemoval(qbw, period, next);
            ExpectCleanValuation(qbw, RunValuation(qbw));
            continue;
          }
        }
        // The closing date is moved: the removal, run again, finishes, and
        // the valuation after it gives the books of a clean run.
        refused.Clear();
        ExpectCleanRemoval(qbw, period, RunRemoval(qbw, period));
        ExpectCleanValuation(qbw, RunValuation(qbw));
      }
    }
  }
}

TEST_F(RefusedOrStoppedRemoval, RemovalStoppedAtAnyRequestThenEitherProgramEndsInCleanBooks) {
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  for (const bool period : {true, false}) {
    size_t requests = 0;
    {
      const std::string qbw = ValuedUpToThe11th("counted");
      ASSERT_TRUE(RunRemoval(qbw, period).ok);
      requests = systest::Requests(testenv::read_file(logPath)).size();
    }
    // opening, the first store, the adjustments' query, the deletes (and
    // the full removal's two other resets)
    ASSERT_GE(requests, period ? 2u + 1u + 1u + 3u : 2u + 1u + 1u + 5u + 2u);
    for (size_t n = 1; n <= requests; ++n) {
      for (const bool valuationNext : {true, false}) {
        SCOPED_TRACE(std::string(period ? "removal after the 7th" : "full removal") + " stopped at request " +
                     std::to_string(n) + " of " + std::to_string(requests) + ", then " +
                     (valuationNext ? "a valuation" : "the removal again"));
        const std::string qbw = ValuedUpToThe11th("stopped");
        qbstandin::Fault fault;
        fault.request_number = static_cast<int>(n);
        fault.hresult = static_cast<int32_t>(0x80040400u);
        fault.description = "The request processor was interrupted.";
        qbstandin::CompanyFile(qbw).set_faults({fault});
        EXPECT_FALSE(RunRemoval(qbw, period).ok);
        qbstandin::CompanyFile(qbw).set_faults({});

        if (valuationNext) {
          ExpectCleanValuation(qbw, RunValuation(qbw));
        } else {
          ExpectCleanRemoval(qbw, period, RunRemoval(qbw, period));
          ExpectCleanValuation(qbw, RunValuation(qbw));
        }
      }
    }
  }
}

// As above, but QuickBooks runs the request and only its answer is lost: the
// change is made while the removal takes the request as failed (stopped
// after QuickBooks wrote it, or the connection dropped).
TEST_F(RefusedOrStoppedRemoval, RemovalWhoseAnswerIsLostAtAnyRequestThenEitherProgramEndsInCleanBooks) {
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  for (const bool period : {true, false}) {
    size_t requests = 0;
    {
      const std::string qbw = ValuedUpToThe11th("counted");
      ASSERT_TRUE(RunRemoval(qbw, period).ok);
      requests = systest::Requests(testenv::read_file(logPath)).size();
    }
    for (size_t n = 1; n <= requests; ++n) {
      for (const bool valuationNext : {true, false}) {
        SCOPED_TRACE(std::string(period ? "removal after the 7th" : "full removal") + ", the answer to request " +
                     std::to_string(n) + " of " + std::to_string(requests) + " lost, then " +
                     (valuationNext ? "a valuation" : "the removal again"));
        const std::string qbw = ValuedUpToThe11th("lost");
        {
          testcom::LostReply lost(static_cast<int>(n));
          EXPECT_FALSE(RunRemoval(qbw, period).ok);
          EXPECT_TRUE(lost.fired());
        }
        if (valuationNext) {
          ExpectCleanValuation(qbw, RunValuation(qbw));
          continue;
        }
        const Outcome again = RunRemoval(qbw, period);
        if (again.offered) {
          ExpectCleanRemoval(qbw, period, again);
        } else {
          // only once the removal's last request was made: nothing is left
          const systest::Books books = systest::ReadBooks(qbw, kDays);
          EXPECT_TRUE(removed_[period] == books) << systest::Difference(removed_[period], books);
        }
        ExpectCleanValuation(qbw, RunValuation(qbw));
      }
    }
  }
}

// ---- Removals one after another on a file a refusal left -----------------
//
// The delete of one adjustment of ours is refused (a closing date); then the
// user runs another removal, after another day or of all valuation, with
// the refusal still standing or lifted, and a valuation last. After every
// step the days up to the stored last valued day carry the books of a clean
// run and nothing else; a step that says it succeeded leaves the books of
// that step run cleanly on the file valued up to the 11th; a step that fails
// says so.

namespace {

// A step: a removal after `day` (0: of all valuation), or the valuation to
// the 12th (`day` -1).
struct Step {
  int day;
  bool lifted;  // the refusal is lifted before this step
};
const int kAll = 0, kValue = -1;

Outcome RunStep(const std::string& qbw, int day) {
  if (day == kValue) return RunValuation(qbw);
  CStrikelDoc doc;
  Outcome o;
  if (doc.OpenCompanyFile(qbw.c_str()) != 1) {
    o.error = static_cast<LPCTSTR>(doc.m_strError);
    return o;
  }
  const CTime keep = CStrikelDoc::EndOfDay(CTime(2024, 5, day == kAll ? 1 : day, 12, 0, 0));
  // as the removal tool offers them
  o.offered = day == kAll ? doc.m_pStartDate != nullptr
                          : doc.m_pStartDate != nullptr && doc.m_pLastUpToDate != nullptr &&
                                !(keep > *doc.m_pLastUpToDate) && !(*doc.m_pStartDate > keep);
  if (o.offered) o.ok = (day == kAll ? doc.RemoveAllValuation() : doc.RemoveValuationAfter(keep)) == 1;
  o.error = static_cast<LPCTSTR>(doc.m_strError);
  return o;
}

}  // namespace

TEST_F(RefusedOrStoppedRemoval, RemovalsInARowAfterARefusalKeepTheStoredDayTrue) {
  struct Case {
    const char* what;
    const char* refused;  // the day of the adjustment whose delete is refused
    std::vector<Step> steps;
  } const cases[] = {
      {"after the 7th, then after the 6th lifted", "2024-05-08", {{7, false}, {6, true}, {kValue, false}}},
      {"after the 7th, then after the 6th still refused", "2024-05-08", {{7, false}, {6, false}, {kValue, false}}},
      {"after the 8th, then after the 7th lifted", "2024-05-09", {{8, false}, {7, true}, {kValue, false}}},
      {"after the 8th, then again after the 8th lifted", "2024-05-09", {{8, false}, {8, true}, {kValue, false}}},
      {"after the 7th, then all lifted", "2024-05-08", {{7, false}, {kAll, true}, {kValue, false}}},
      {"after the 7th, then all still refused", "2024-05-08", {{7, false}, {kAll, false}, {kValue, false}}},
      {"all, then after the 7th, then all lifted", "2024-05-08", {{kAll, false}, {7, false}, {kAll, true}}},
      {"all, then a valuation", "2024-05-09", {{kAll, false}, {kValue, false}, {kAll, true}, {kValue, false}}},
      {"nothing refused, after the 11th", "", {{11, false}, {kValue, false}}},
  };
  // the clean outcome of each step on the file valued up to the 11th
  std::map<int, systest::Books> reference;
  reference[kAll] = removed_[false];
  reference[7] = removed_[true];
  for (int day : {6, 8, 11}) {
    const std::string qbw = ValuedUpToThe11th("reference");
    ASSERT_TRUE(RunStep(qbw, day).ok);
    reference[day] = systest::ReadBooks(qbw, kDays);
  }
  reference[kValue] = clean_;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string qbw = ValuedUpToThe11th("in a row");
    testcom::RefusedDeletes refused;
    if (*c.refused) refused.Refuse(PostedOn(qbw, c.refused));
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(++n));
      if (s.lifted) refused.Clear();
      const Outcome o = RunStep(qbw, s.day);
      const systest::Books books = systest::ReadBooks(qbw, kDays);
      if (o.ok) {
        const systest::Books& expected = reference.at(s.day);
        if (s.day == kValue)
          EXPECT_TRUE(WithoutExecTime(expected) == WithoutExecTime(books)) << systest::Difference(expected, books);
        else
          EXPECT_TRUE(expected == books) << systest::Difference(expected, books);
        continue;
      }
      if (o.offered) {
        EXPECT_FALSE(o.error.empty());
      }
      // up to the stored day, the books of a clean run and nothing more
      const std::string& stored = books.progress.at("LastUpToDate");
      const std::string upTo = stored == "0" ? "" : stored.substr(0, 10);
      for (const auto& v : clean_.valuation) {
        if (v.first.substr(0, 10) <= upTo) {
          EXPECT_EQ(v.second, books.valuation.at(v.first)) << v.first;
        }
      }
      std::vector<std::string> kept, cleanKept;
      for (const std::string& a : books.adjustments)
        if (a.substr(0, 10) <= upTo) kept.push_back(a);
      for (const std::string& a : clean_.adjustments)
        if (a.substr(0, 10) <= upTo) cleanKept.push_back(a);
      EXPECT_EQ(cleanKept, kept);
    }
    // lifted at last: the full removal (unless a step finished it) and a
    // new valuation end clean
    refused.Clear();
    const Outcome last = RunRemoval(qbw, false);
    if (last.offered) {
      ExpectCleanRemoval(qbw, false, last);
    } else {
      const systest::Books books = systest::ReadBooks(qbw, kDays);
      EXPECT_TRUE(removed_[false] == books) << systest::Difference(removed_[false], books);
    }
    ExpectCleanValuation(qbw, RunValuation(qbw));
  }
}

// QuickBooks answers a delete with a warning (500-999) and the adjustment is
// still there: a delete counts as made only when QuickBooks answers it with
// status 0, or a full removal would reset the start date over an adjustment
// of ours left for good. Either removal fails and says so; run again once
// the delete goes through, it finishes; the valuation stops on an adjustment
// the warning kept.
TEST_F(RefusedOrStoppedRemoval, ADeleteAnsweredWithAWarningIsNotCountedAsMade) {
  const std::string warning = "The delete of the transaction was not completed.";
  for (const bool period : {true, false}) {
    for (const bool forGood : {false, true}) {
      SCOPED_TRACE(std::string(period ? "removal after the 7th" : "full removal") +
                   (forGood ? ", warned for good, then a valuation" : ", warned once, then the removal again"));
      const std::string qbw = ValuedUpToThe11th("warned");
      const std::string day = period ? "2024-05-08" : "2024-05-07";
      testcom::RefusedDeletes refused;
      refused.Refuse(PostedOn(qbw, day), forGood ? -1 : 1, 530, warning);

      const Outcome first = RunRemoval(qbw, period);
      EXPECT_FALSE(first.ok);
      EXPECT_EQ(0u, first.error.find(warning + "\n\n1 of the ")) << first.error;
      const systest::Books left = systest::ReadBooks(qbw, kDays);
      EXPECT_EQ(period ? "2024-05-07T23:59:59+00:00" : "0", left.progress.at("LastUpToDate"));
      EXPECT_EQ(clean_.progress.at("StartDate"), left.progress.at("StartDate"));

      if (forGood) {
        const Outcome next = RunValuation(qbw);
        EXPECT_FALSE(next.ok);
        EXPECT_NE(std::string::npos, next.error.find(warning)) << next.error;
        refused.Clear();
      } else {
        ExpectCleanRemoval(qbw, period, RunRemoval(qbw, period));
      }
      ExpectCleanValuation(qbw, RunValuation(qbw));
    }
  }
}

// A first valuation stopped at any request of its first day, its answer
// lost (QuickBooks made the change), leaves a file started on its start
// date with nothing valued, or valued up to that day, and perhaps some of
// the day's adjustments: the removal tool offers the full removal, which
// leaves the file as never valued; a new valuation, or the first one run
// again instead, gives the books of a clean run.
TEST_F(RefusedOrStoppedRemoval, FirstDayStoppedAtAnyRequestThenEitherProgramEndsInCleanBooks) {
  const std::string logPath = std::string(getenv("XDG_DATA_HOME")) + "/Corvane/qbevent.log";
  const CTime firstDay(2024, 5, 6, 23, 59, 59);
  size_t requests = 0;
  {
    const std::string qbw = testcompany::make_company(env_, "counted", testcompany::fixture(kFixture));
    auto doc = OpenValuation(qbw);
    ASSERT_TRUE(doc->Process(&firstDay)) << doc->m_strError;
    doc.reset();
    requests = systest::Requests(testenv::read_file(logPath)).size();
  }
  for (size_t n = 1; n <= requests; ++n) {
    for (const bool removalNext : {true, false}) {
      SCOPED_TRACE("the answer to request " + std::to_string(n) + " of " + std::to_string(requests) +
                   " of the first day lost, then " + (removalNext ? "the full removal" : "the valuation again"));
      const std::string qbw = testcompany::make_company(env_, "first day", testcompany::fixture(kFixture));
      {
        testcom::LostReply lost(static_cast<int>(n));
        CQuarnelDoc doc;
        doc.SetEdition("QB_Premier");
        doc.m_strPath = qbw.c_str();
        doc.m_strTitle = "Harbour Supplies";
        EXPECT_FALSE(doc.OpenCompanyFile(qbw.c_str()) == 1 && doc.Process(&firstDay));
        EXPECT_TRUE(lost.fired());
      }
      if (removalNext) {
        EXPECT_FALSE(RunRemoval(qbw, true).ok);
        const Outcome removal = RunRemoval(qbw, false);
        ASSERT_TRUE(removal.offered);
        ASSERT_TRUE(removal.ok) << removal.error;
        const systest::Books books = systest::ReadBooks(qbw, kDays);
        EXPECT_TRUE(books.adjustments.empty()) << systest::Describe(books);
        EXPECT_EQ(removed_[false].progress, books.progress);
      }
      ExpectCleanValuation(qbw, RunValuation(qbw));
    }
  }
}
