// The valuation program as a user meets it: started as a whole, a company
// file opened through the file dialog, the dates checked and "Process" run
// against the stand-in QuickBooks; then what the company file, the report and
// the screen show.
#include "Quarnel/quarnel.h"
#include "Quarnel/quarneldlg.h"
#include "Quarnel/quarneldoc.h"
#include "Quarnel/registry.h"
#include "Quarnel/resource.h"
#include "platform/uitest/driver.h"
#include "qbstandin/company.h"
#include "qbstandin/valuation.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The status texts are compared whole, so double spaces and line breaks count. A change of wording
// in the program has to be made here too.
const char kNeverValuedStatus[] =
    "FIFO inventory valuation has never been performed on this file. You are required to select a start date "
    "before clicking the \"Process\" button to perform the valuation.\n\nIMPORTANT : The valuation will MODIFY "
    "your current QuickBooks Company file.  You are recommended to backup before proceeding.";
const char kOpenedStatus[] =
    "File is opened.\n\nIMPORTANT : Transactions have to be finalized before processing up to their dates.";
const char kBeforeStart[] =
    "Request failed.  The Up To Date cannot be before the Start Date.  Please change the Up To Date to a later "
    "date.";
const char kNotAfter[] =
    "Request failed.  The new Up To Date has to be after the current Up to Date.  Please change it to a later "
    "date.";
// This is only the beginning of the status: the path of the report follows directly. The tests
// look for it at position 0 and take what comes after it as the path.
const char kCompleted[] = "Process completed\n\nA report of the calculation is created at ";
const char kOpenFailed[] = "File open failed. It has the following error :\n";

using testcompany::fixture;

using testenv::replaced;

class QuarnelProgram : public ::testing::Test {
 protected:
  QuarnelProgram() {
    // Not the first start: straight from the picture to the main dialog.
    SetRegValue("InstallDate", "2010-12-01");
    d_.then([this] { d_.advance(5000); });
  }
  ~QuarnelProgram() override { DestroyProgressDlg(); }

  std::string company(const std::string& name, const std::string& text) {
    return testcompany::make_company(env_, name, text);
  }

  // Opens the file through "..." as a user would.
  void open(const std::string& qbw) {
    // The answer is handed over at once, while the click waits for its turn. A test that opens
    // several files relies on the answers being used in the order of the open calls.
    d_.answer_file_dialog(qbw);
    d_.then([this] { d_.click(IDC_BUTTON_BROWSE); });
  }

  void process(int upto_month, int upto_day, int upto_year) {
    // The date is captured by value because the parameters are gone by the time the step runs.
    // Note the order: month, day, year here, but year, month, day for set_date.
    d_.then([=] {
      d_.set_date(IDC_DATE_UPTO, upto_year, upto_month, upto_day);
      d_.click(IDC_BUTTON_PROCESS);
    });
  }

  // The dialog may not have been created at all, which counts as not visible.
  bool busy_visible() const { return g_pProgressDlg != nullptr && g_pProgressDlg->IsWindowVisible(); }

  void run_program() {
    // Escape is queued as the last step and closes the main dialog, which lets InitInstance
    // return. Steps added after this call would come too late.
    d_.then([this] { d_.press_escape(); });
    // False is the normal result: an MFC program built around a dialog returns it so that no
    // message loop is started once the dialog has closed.
    EXPECT_FALSE(theApp.InitInstance());
    // A step that did not run would take its checks with it unnoticed, so the queue must be empty.
    EXPECT_EQ(0u, d_.steps_left());
  }

  testenv::ScopedEnv env_;
  ui::test::Driver d_;
  testenv::WorkingFolder work_{env_.path("work")};
};

TEST_F(QuarnelProgram, FirstValuationOfAFileFromOpeningToTheBookedAdjustments) {
  const std::string qbw = company("Widget Books", fixture("quarnel_never_valued_widgets.xml"));
  std::string report_path;
  open(qbw);
  d_.then([&] {
    EXPECT_FALSE(busy_visible());
    EXPECT_EQ(qbw, d_.text(IDC_EDIT_FILE));
    EXPECT_EQ("Widget Books", d_.text(IDC_EDIT_COMPANY));
    EXPECT_EQ(kNeverValuedStatus, d_.text(IDC_STATIC_STATUS));
    EXPECT_TRUE(d_.visible(IDC_DATE_START));
    EXPECT_FALSE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_EQ("", d_.text(IDC_STATIC_UPTODATE));
    EXPECT_TRUE(d_.enabled(IDC_DATE_UPTO));
    EXPECT_TRUE(d_.enabled(IDC_BUTTON_PROCESS));
    // An up-to day before the chosen start day is refused first.
    d_.set_date(IDC_DATE_START, 2011, 1, 2);
  });
  process(1, 1, 2011);
  d_.then([&] {
    EXPECT_EQ(kBeforeStart, d_.text(IDC_STATIC_STATUS));
    EXPECT_FALSE(busy_visible());
    EXPECT_TRUE(qbstandin::CompanyFile(qbw).data_ext_defs().empty());  // nothing defined yet
    d_.set_date(IDC_DATE_START, 2011, 1, 1);
  });
  process(1, 3, 2011);
  d_.then([&] {
    EXPECT_FALSE(busy_visible());
    const std::string status = d_.text(IDC_STATIC_STATUS);
    ASSERT_EQ(0u, status.find(kCompleted)) << status;
    report_path = status.substr(sizeof(kCompleted) - 1);
    EXPECT_EQ("01/03/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  // The file now has a start date: a second run checks against the new last
  // valued day.
  process(1, 3, 2011);
  d_.then([&] { EXPECT_EQ(kNotAfter, d_.text(IDC_STATIC_STATUS)); });
  run_program();

  EXPECT_EQ(env_.path("Documents") + "/Corvane/Quarnel Reports/Widget Books/quarnel20110101_20110103.csv",
            testenv::on_disk(report_path));
  const std::string report = testenv::read_file(testenv::on_disk(report_path));
  EXPECT_NE(std::string::npos, report.find("\"FIFO Valuation on 01/03/2011\"")) << report;
  EXPECT_NE(std::string::npos, report.find("\"Widget\",12.00,38.12,44.00\n")) << report;

  std::map<std::string, std::string> progress = testcompany::progress(qbw);
  EXPECT_EQ("2011-01-01T00:00:00+00:00", progress["StartDate"]);
  EXPECT_EQ("2011-01-03T23:59:59+00:00", progress["LastUpToDate"]);
  EXPECT_FALSE(progress["LastExecTime"].empty());

  const auto posted = testcompany::posted_adjustments(qbw);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("2011-01-03", posted[0].date);
  qbstandin::CompanyFile file(qbw);
  EXPECT_EQ(4u, file.data_ext_defs().size());  // StartDate, LastExecTime, LastUpToDate, BuildValue
  qbstandin::Valuation valuation(file);
  const auto positions = valuation.positions("2011-01-03", {"ItemInventory"});
  ASSERT_EQ(1u, positions.size());
  EXPECT_EQ(4400, positions[0].value.cents);  // QuickBooks now carries the FIFO value
}

TEST_F(QuarnelProgram, AStartDateThatCouldNotBeStoredIsStoredByTheNextProcess) {
  // QuickBooks refuses the company values at first; the start date is then
  // neither stored nor valued from.
  const std::string qbw = company(
      "Widget Books", replaced(fixture("quarnel_never_valued_widgets.xml"), "<Company>",
                               "<Company>\n  <StandIn><Fault requestName=\"DataExtAddRq\" statusCode=\"3180\" "
                               "statusMessage=\"There was an error when saving a data extension.\"/></StandIn>"));
  open(qbw);
  d_.then([&] { d_.set_date(IDC_DATE_START, 2011, 1, 1); });
  process(1, 3, 2011);
  d_.then([&] {
    EXPECT_FALSE(busy_visible());
    EXPECT_EQ("Internal Error : There was an error when saving a data extension.", d_.text(IDC_STATIC_STATUS));
    EXPECT_EQ("", d_.text(IDC_STATIC_UPTODATE));
    EXPECT_TRUE(testcompany::progress(qbw).empty());
    qbstandin::CompanyFile(qbw).set_faults({});
  });
  // Pressed again, "Process" stores the start date before valuing from it.
  process(1, 3, 2011);
  d_.then([&] {
    EXPECT_EQ(0u, d_.text(IDC_STATIC_STATUS).find(kCompleted)) << d_.text(IDC_STATIC_STATUS);
    EXPECT_EQ("01/03/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  run_program();
  std::map<std::string, std::string> progress = testcompany::progress(qbw);
  EXPECT_EQ("2011-01-01T00:00:00+00:00", progress["StartDate"]);
  EXPECT_EQ("2011-01-03T23:59:59+00:00", progress["LastUpToDate"]);
  EXPECT_EQ(1u, testcompany::posted_adjustments(qbw).size());
}

TEST_F(QuarnelProgram, DatesOfAValuedFileAreCheckedBeforeAnythingIsSent) {
  // Started on 1 January 2011 and valued up to the 2nd.
  const std::string qbw = company(
      "Three Day Books",
      replaced(fixture("quarnel_sales_over_three_days.xml"), "2010-12-31T23:59:59+00:00", "2011-01-02T23:59:59+00:00"));
  open(qbw);
  d_.then([&] {
    EXPECT_EQ("Three Day Books", d_.text(IDC_EDIT_COMPANY));
    EXPECT_EQ(kOpenedStatus, d_.text(IDC_STATIC_STATUS));
    EXPECT_TRUE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_FALSE(d_.visible(IDC_DATE_START));
    EXPECT_EQ("01/01/2011", d_.text(IDC_STATIC_STARTDATE));
    EXPECT_EQ("01/02/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  struct Case {
    const char* what;
    int month, day, year;
    const char* status;
  } const cases[] = {
      {"the day before the start day", 12, 31, 2010, kBeforeStart},
      {"the start day, already valued", 1, 1, 2011, kNotAfter},
      {"the last valued day", 1, 2, 2011, kNotAfter},
  };
  for (const Case& c : cases) {
    process(c.month, c.day, c.year);
    d_.then([&] {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.status, d_.text(IDC_STATIC_STATUS));
      EXPECT_EQ("01/02/2011", d_.text(IDC_STATIC_UPTODATE));
    });
  }
  process(1, 3, 2011);
  d_.then([&] {
    EXPECT_EQ(0u, d_.text(IDC_STATIC_STATUS).find(kCompleted)) << d_.text(IDC_STATIC_STATUS);
    EXPECT_EQ("01/03/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  run_program();
  EXPECT_EQ("2011-01-03T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
  EXPECT_EQ(1u, testcompany::posted_adjustments(qbw).size());
}

TEST_F(QuarnelProgram, AnUpToDayEqualToTheStartDayIsAccepted) {
  // Started on 1 January 2011, nothing valued yet.
  const std::string qbw = company("Three Day Books", fixture("quarnel_sales_over_three_days.xml"));
  open(qbw);
  d_.then([&] {
    EXPECT_EQ("01/01/2011", d_.text(IDC_STATIC_STARTDATE));
    EXPECT_EQ("", d_.text(IDC_STATIC_UPTODATE));
  });
  process(1, 1, 2011);
  d_.then([&] {
    EXPECT_EQ(0u, d_.text(IDC_STATIC_STATUS).find(kCompleted)) << d_.text(IDC_STATIC_STATUS);
    EXPECT_EQ("01/01/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  run_program();
  EXPECT_EQ("2011-01-01T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());  // average and FIFO agree on the 1st
}

TEST_F(QuarnelProgram, ARunThatStopsPartWayShowsItsReasonAndTheLastStoredDay) {
  // Started on 1 January 2011; QuickBooks refuses every adjustment, and the
  // 3rd is the first day that needs one.
  const std::string qbw =
      company("Three Day Books",
              replaced(fixture("quarnel_sales_over_three_days.xml"), "<Company>",
                       "<Company>\n  <StandIn><Fault requestName=\"InventoryAdjustmentAddRq\" statusCode=\"3140\" "
                       "statusMessage=\"There is an invalid reference.\"/></StandIn>"));
  open(qbw);
  process(1, 4, 2011);
  d_.then([&] {
    EXPECT_FALSE(busy_visible());
    EXPECT_EQ("There is an invalid reference.", d_.text(IDC_STATIC_STATUS));
    // The 1st and 2nd are valued and stored; the next run starts on the 3rd.
    EXPECT_EQ("01/02/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  process(1, 2, 2011);
  d_.then([&] { EXPECT_EQ(kNotAfter, d_.text(IDC_STATIC_STATUS)); });
  run_program();
  EXPECT_EQ("2011-01-02T23:59:59+00:00", testcompany::progress(qbw)["LastUpToDate"]);
  EXPECT_TRUE(testcompany::posted_adjustments(qbw).empty());
}

TEST_F(QuarnelProgram, AfterAFirstRunTheStartDateShownIsTheStoredOne) {
  // The next run values from the stored start date, whatever a picker would
  // say; a picker left editable would show a start date no run uses.
  const std::string first = company("Widget Books", fixture("quarnel_never_valued_widgets.xml"));
  const std::string other = company("Other Books", fixture("quarnel_never_valued_widgets.xml"));
  open(first);
  d_.then([&] { d_.set_date(IDC_DATE_START, 2011, 1, 1); });
  process(1, 3, 2011);
  d_.then([&] {
    ASSERT_EQ(0u, d_.text(IDC_STATIC_STATUS).find(kCompleted)) << d_.text(IDC_STATIC_STATUS);
    EXPECT_FALSE(d_.visible(IDC_DATE_START));
    EXPECT_FALSE(d_.set_date(IDC_DATE_START, 2011, 1, 2));  // nothing left to type into
    EXPECT_TRUE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_EQ("01/01/2011", d_.text(IDC_STATIC_STARTDATE));
    EXPECT_EQ("01/03/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  // A file never valued opened next starts from today, not from the start
  // date chosen for the other file.
  open(other);
  d_.then([&] {
    EXPECT_EQ(kNeverValuedStatus, d_.text(IDC_STATIC_STATUS));
    EXPECT_TRUE(d_.visible(IDC_DATE_START));
    EXPECT_FALSE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_EQ(std::string(CTime::GetCurrentTime().Format("%m/%d/%Y")), d_.text(IDC_DATE_START));
    EXPECT_EQ("", d_.text(IDC_STATIC_UPTODATE));
  });
  run_program();
  EXPECT_EQ("2011-01-01T00:00:00+00:00", testcompany::progress(first)["StartDate"]);
  EXPECT_TRUE(testcompany::progress(other).empty());
}

TEST_F(QuarnelProgram, AFirstRunThatStopsPartWayShowsTheStartDateItStored) {
  // QuickBooks refuses every adjustment; the 3rd is the first day that needs
  // one, so the start date and the 1st and 2nd are stored.
  const std::string qbw =
      company("Widget Books",
              replaced(fixture("quarnel_never_valued_widgets.xml"), "<Company>",
                       "<Company>\n  <StandIn><Fault requestName=\"InventoryAdjustmentAddRq\" statusCode=\"3140\" "
                       "statusMessage=\"There is an invalid reference.\"/></StandIn>"));
  open(qbw);
  d_.then([&] { d_.set_date(IDC_DATE_START, 2011, 1, 1); });
  process(1, 3, 2011);
  d_.then([&] {
    EXPECT_EQ("There is an invalid reference.", d_.text(IDC_STATIC_STATUS));
    EXPECT_FALSE(d_.visible(IDC_DATE_START));
    EXPECT_EQ("01/01/2011", d_.text(IDC_STATIC_STARTDATE));
    EXPECT_EQ("01/02/2011", d_.text(IDC_STATIC_UPTODATE));
  });
  run_program();
  EXPECT_EQ("2011-01-01T00:00:00+00:00", testcompany::progress(qbw)["StartDate"]);
}

TEST_F(QuarnelProgram, AFailedOpenAfterAGoodOneLeavesNothingToProcess) {
  const std::string good = company("Three Day Books", fixture("quarnel_sales_over_three_days.xml"));
  const std::string shared = company("Shared Books", fixture("open_in_multi_user_mode.xml"));
  open(good);
  d_.then([&] { EXPECT_TRUE(d_.enabled(IDC_BUTTON_PROCESS)); });
  open(shared);
  d_.then([&] {
    EXPECT_FALSE(busy_visible());
    // After a failed open the file box shows the path that was tried, while everything taken from
    // the earlier company is cleared and the controls for a run are disabled.
    EXPECT_EQ(shared, d_.text(IDC_EDIT_FILE));
    EXPECT_EQ("", d_.text(IDC_EDIT_COMPANY));
    EXPECT_EQ(std::string(kOpenFailed) +
                  "Please switch your QuickBooks application to single-user mode.\nThis is a requirement of this "
                  "software application.",
              d_.text(IDC_STATIC_STATUS));
    EXPECT_FALSE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_FALSE(d_.visible(IDC_DATE_START));
    EXPECT_EQ("", d_.text(IDC_STATIC_UPTODATE));
    EXPECT_FALSE(d_.enabled(IDC_DATE_UPTO));
    EXPECT_FALSE(d_.enabled(IDC_BUTTON_PROCESS));
  });
  open(env_.path("missing.qbw"));
  d_.then([&] {
    const std::string status = d_.text(IDC_STATIC_STATUS);
    EXPECT_EQ(0u, status.find(kOpenFailed)) << status;
    // The status must be longer than the fixed beginning. The library's own wording is not pinned
    // down here.
    EXPECT_GT(status.size(), sizeof(kOpenFailed) - 1) << "the library's message follows";
  });
  run_program();
}

TEST_F(QuarnelProgram, TheEditionDecidesTheSessionModeAndTheAssemblyWarning) {
  std::string with_kit =
      replaced(fixture("quarnel_never_valued_widgets.xml"), "  <BillRet>",
               "  <ItemInventoryAssemblyRet><Name>Kit</Name>"
               "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
               "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef>"
               "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Widget</FullName></ItemInventoryRef>"
               "<Quantity>1</Quantity></ItemInventoryAssemblyLine></ItemInventoryAssemblyRet>\n  <BillRet>");
  const std::string kit = company("Kit Books", with_kit);
  const std::string shared = company("Shared Books", fixture("open_in_multi_user_mode.xml"));
  // Pro warns of the assembly items it will not value.
  open(kit);
  d_.then([&] {
    EXPECT_EQ(std::string("Warning : Assembly items are not supported in this edition and no calculation will be "
                          "performed on them.  You can select to continue with this edition but calculation will "
                          "only be performed on items other than the assembly item.\n\n") +
                  kNeverValuedStatus,
              d_.text(IDC_STATIC_STATUS));
    d_.command(ID_FILE_SWITCHEDITION);
  });
  d_.then([&] {
    d_.click(IDC_RADIO_ENTERPRISE);
    d_.click(IDOK);
  });
  // Enterprise values assemblies and opens a file QuickBooks shares.
  open(kit);
  d_.then([&] { EXPECT_EQ(kNeverValuedStatus, d_.text(IDC_STATIC_STATUS)); });
  open(shared);
  d_.then([&] {
    EXPECT_EQ("Shared Books", d_.text(IDC_EDIT_COMPANY));
    EXPECT_TRUE(d_.enabled(IDC_BUTTON_PROCESS));
  });
  run_program();
  EXPECT_EQ(CString("QBES"), GetRegValue("Edition"));
}

}  // namespace
