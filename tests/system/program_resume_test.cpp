// The first valuation of a file through the whole valuation program, as a
// user runs it: open the file, choose the start day, "Process". For every
// request that run sends, a company whose QuickBooks fails that request: the
// status text shows the failure; QuickBooks is well again, the user opens
// the file once more and presses "Process" again; the file then holds the
// books of a run that never failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Quarnel/quarnel.h"
#include "Quarnel/quarneldlg.h"
#include "Quarnel/registry.h"
#include "Quarnel/resource.h"
#include "platform/uitest/driver.h"
#include "qbstandin/company.h"
#include "tests/support/testenv.h"
#include "tests/system/system_books.h"

namespace {

const char kFixture[] = "system_week_with_build.xml";
const char kInjected[] = "The request processor was interrupted.";
const char kCompleted[] = "Process completed\n\nA report of the calculation is created at ";
const std::vector<std::string> kDays = {"2024-05-05", "2024-05-06", "2024-05-07", "2024-05-08",
                                        "2024-05-09", "2024-05-10", "2024-05-11", "2024-05-12"};

// The week's company as it was before anything was valued: no values and no
// definitions of ours.
std::string NeverValued() {
  std::string text = testcompany::fixture(kFixture);
  for (const std::string tag : {"DataExtRet", "DataExtDefRet"}) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t at; (at = text.find(open)) != std::string::npos;)
      text.erase(at, text.find(close, at) + close.size() - at);
  }
  return text;
}

// The books without "LastExecTime", which holds the moment of the run.
systest::Books Comparable(systest::Books books) {
  auto it = books.progress.find("LastExecTime");
  EXPECT_TRUE(it != books.progress.end() && it->second.size() == 25) << systest::Describe(books);
  if (it != books.progress.end()) books.progress.erase(it);
  return books;
}

class FirstValuationThroughTheProgram : public ::testing::Test {
 protected:
  FirstValuationThroughTheProgram() {
    // Not the first start, and an edition that values builds.
    SetRegValue("InstallDate", "2024-01-02");
    SetRegValue("Edition", "QB_Premier");
  }
  ~FirstValuationThroughTheProgram() override { DestroyProgressDlg(); }

  // Opens the file through "..." and, when it opened as never valued,
  // chooses the 6th as the start day; then values up to the 12th.
  void OpenAndProcess(ui::test::Driver& d, const std::string& qbw) {
    d.answer_file_dialog(qbw);
    d.then([&d] { d.click(IDC_BUTTON_BROWSE); });
    d.then([&d] {
      if (d.visible(IDC_DATE_START)) d.set_date(IDC_DATE_START, 2024, 5, 6);
      if (!d.enabled(IDC_BUTTON_PROCESS)) return;  // the open failed
      d.set_date(IDC_DATE_UPTO, 2024, 5, 12);
      d.click(IDC_BUTTON_PROCESS);
    });
  }

  // Runs the program through the queued steps, then leaves it.
  void RunProgram(ui::test::Driver& d) {
    d.then([&d] { d.press_escape(); });
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(0u, d.steps_left());
    DestroyProgressDlg();
  }

  std::string EventLog() const {
    return testenv::read_file(std::string(getenv("XDG_DATA_HOME")) + "/Corvane/Quarnel/qbevent.log");
  }

  // The reference: a first valuation that never fails, and its requests.
  void CleanRun() {
    const std::string qbw = testcompany::make_company(env_, "clean", NeverValued());
    ui::test::Driver d;
    d.then([&d] { d.advance(5000); });
    OpenAndProcess(d, qbw);
    d.then([&d] { EXPECT_EQ(0u, d.text(IDC_STATIC_STATUS).find(kCompleted)) << d.text(IDC_STATIC_STATUS); });
    RunProgram(d);
    requests_ = systest::Requests(EventLog());
    clean_ = Comparable(systest::ReadBooks(qbw, kDays));
    ASSERT_EQ("2024-05-06T00:00:00+00:00", clean_.progress.at("StartDate"));
    ASSERT_EQ("2024-05-12T23:59:59+00:00", clean_.progress.at("LastUpToDate"));
  }

  struct Retried {
    std::string failedStatus;  // after the first "Process"
    std::string status;        // after the second
    systest::Books books;      // at the end
  };

  // One program run: request n fails during the first open and "Process";
  // then the file is opened and processed again.
  Retried FailOnceThenRetry(int n) {
    qbstandin::Fault fault;
    fault.request_number = n;
    fault.hresult = static_cast<int32_t>(0x80040400u);
    fault.description = kInjected;
    return FailOnceThenRetry(fault);
  }

  // The same with any fault of the stand-in.
  Retried FailOnceThenRetry(const qbstandin::Fault& fault) {
    const std::string qbw = testcompany::make_company(env_, "faulty", NeverValued());
    qbstandin::CompanyFile(qbw).set_faults({fault});
    Retried r;
    ui::test::Driver d;
    d.then([&d] { d.advance(5000); });
    OpenAndProcess(d, qbw);
    d.then([&] {
      r.failedStatus = d.text(IDC_STATIC_STATUS);
      qbstandin::CompanyFile(qbw).set_faults({});
    });
    OpenAndProcess(d, qbw);
    d.then([&] { r.status = d.text(IDC_STATIC_STATUS); });
    RunProgram(d);
    r.books = systest::ReadBooks(qbw, kDays);
    return r;
  }

  std::string Trace(int n) const {
    return "request " + std::to_string(n) + " of " + std::to_string(requests_.size()) + " fails: " + requests_[n - 1];
  }

  testenv::ScopedEnv env_;
  testenv::WorkingFolder work_{env_.path("work")};
  std::vector<std::string> requests_;
  systest::Books clean_;
};

// Storing the start day's company values after the first of them: retried
// through a reopened file by the test below.
bool StoresAfterTheStartDate(const std::string& request) {
  return request == "DataExtAddRq LastExecTime" || request == "DataExtAddRq LastUpToDate";
}

}  // namespace

TEST_F(FirstValuationThroughTheProgram, SecondProcessAfterAFailedRequestGivesTheBooksOfACleanRun) {
  CleanRun();
  // opening, defining and storing the start, and the week
  ASSERT_GT(requests_.size(), 3u + 7u + 7u * 6u);
  for (int n = 1; n <= static_cast<int>(requests_.size()); ++n) {
    if (StoresAfterTheStartDate(requests_[n - 1])) continue;
    SCOPED_TRACE(Trace(n));
    const Retried r = FailOnceThenRetry(n);
    EXPECT_NE(std::string::npos, r.failedStatus.find(kInjected)) << r.failedStatus;
    ASSERT_EQ(0u, r.status.find(kCompleted)) << r.status;
    const systest::Books resumed = Comparable(r.books);
    EXPECT_EQ(clean_.valuation, resumed.valuation) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.progress, resumed.progress) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.buildValues, resumed.buildValues);
  }
}

// QuickBooks stores the start day's "StartDate" but fails the next company
// value ("LastExecTime" or "LastUpToDate"): the file is left with a start
// date only. Opened again it reads as started and not valued; "Process"
// values from the start day and adds the values the file lacks, so the
// books end as those of a run that never failed.
TEST_F(FirstValuationThroughTheProgram, FailedStoreOfTheStartValuesCanBeProcessedAgain) {
  CleanRun();
  int tried = 0;
  for (int n = 1; n <= static_cast<int>(requests_.size()); ++n) {
    if (!StoresAfterTheStartDate(requests_[n - 1])) continue;
    ++tried;
    SCOPED_TRACE(Trace(n));
    const Retried r = FailOnceThenRetry(n);
    EXPECT_NE(std::string::npos, r.failedStatus.find(kInjected)) << r.failedStatus;
    EXPECT_EQ(0u, r.status.find(kCompleted)) << r.status;
    const systest::Books resumed = Comparable(r.books);
    EXPECT_EQ(clean_.valuation, resumed.valuation) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.progress, resumed.progress) << systest::Difference(clean_, resumed);
  }
  EXPECT_EQ(2, tried);
}

// QuickBooks refuses every request of one name with an error status (a record
// in use, 3170) instead of failing the call: whichever request of a first
// valuation it is, the status text shows QuickBooks' message rather than
// "Process completed" over books that lack what was refused; once QuickBooks
// takes the requests again, the file opened once more and processed gives the
// books of a run that never failed.
TEST_F(FirstValuationThroughTheProgram, StatusRefusalOfEachRequestNameIsShownAndARetryGivesTheBooksOfACleanRun) {
  CleanRun();
  std::vector<std::string> names;
  for (const std::string& r : requests_) {
    const std::string name = r.substr(0, r.find(' '));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // the open, the definitions and the start, the period's lists, each day's
  // lists and valuation, the postings and the stored days
  for (const char* sent : {"CompanyQueryRq", "DataExtDefQueryRq", "DataExtDefAddRq", "DataExtAddRq", "ClassQueryRq",
                           "AccountQueryRq", "ItemInventoryQueryRq", "InvoiceQueryRq", "BuildAssemblyQueryRq",
                           "GeneralSummaryReportQueryRq", "InventoryAdjustmentAddRq", "DataExtModRq"})
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), sent)) << sent;
  for (const std::string& name : names) {
    SCOPED_TRACE(name + " refused");
    qbstandin::Fault fault;
    fault.request_name = name;
    fault.status_code = 3170;
    fault.status_message = "QuickBooks could not take " + name + ": the record is in use by another user.";
    const Retried r = FailOnceThenRetry(fault);
    // A refused company record or preferences fail the open with the
    // program's own text; every other refusal shows QuickBooks' message.
    if (name == "CompanyQueryRq" || name == "PreferencesQueryRq")
      EXPECT_EQ(0u, r.failedStatus.find("File open failed.")) << r.failedStatus;
    else
      EXPECT_NE(std::string::npos, r.failedStatus.find(fault.status_message)) << r.failedStatus;
    ASSERT_EQ(0u, r.status.find(kCompleted)) << r.status;
    const systest::Books resumed = Comparable(r.books);
    EXPECT_EQ(clean_.valuation, resumed.valuation) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.adjustments, resumed.adjustments) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.progress, resumed.progress) << systest::Difference(clean_, resumed);
    EXPECT_EQ(clean_.buildValues, resumed.buildValues);
  }
}
