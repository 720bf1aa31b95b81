// The removal tool as a user drives it, through the headless window system
// against the stand-in QuickBooks: what the dialog shows, and what the
// company file holds afterwards.
#include "Strikel/strikel.h"
#include "Strikel/resource.h"
#include "platform/uitest/driver.h"
#include "qbstandin/company.h"
#include "tests/strikel/strikel_fixtures.h"
#include "tests/support/refused_deletes.h"

#include <gtest/gtest.h>

namespace {

using strikeltest::with_standin;
using strikeltest::without_adjustments;
using testcompany::adjustments;
using testcompany::books_over;
using testcompany::make_company;
using testcompany::progress;

const char kZone[] = "EST5EDT,M3.2.0,M11.1.0";
const char kFixture[] = "strikel_valued_march.xml";
const char kFailed[] = "Request failed with the following error message :\n\n";
const char kStartedText[] =
    "File is opened.  No day of it is valued, but its valuation start date is still stored: a removal of all "
    "valuation or a first valuation did not complete.  \"Remove all valuation from the file\" completes the "
    "removal.";
// Days at whose end the books are compared. They lie on both sides of the postings: February 28
// shows the effect of the one of February 20, March 13 is the last day before the one of March 14,
// and April 30 comes after the last, of April 5.
const std::vector<std::string> kDays = {"2010-02-28", "2010-03-05", "2010-03-13", "2010-03-14",
                                        "2010-03-20", "2010-03-31", "2010-04-30"};

// Every inventory adjustment of the fixture, as "date memo".
const std::vector<std::string> kAllAdjustments = {"2010-02-20 FIFO valuation",
                                                  "2010-03-05 FIFO valuation",
                                                  "2010-03-14 FIFO valuation",
                                                  "2010-03-20 FIFO valuation",
                                                  "2010-03-20 FIFO valuation ",
                                                  "2010-03-22 fifo valuation",
                                                  "2010-03-24 ",
                                                  "2010-04-05 FIFO valuation"};

class StrikelProgram : public ::testing::Test {
 protected:
  // GoogleTest calls this after a failed assertion too, so the progress dialog does not stay
  // behind for the next test.
  void TearDown() override { DestroyProgressDlg(); }

  // Opens the file through "..." and checks that it opened as valued.
  void open(const std::string& path) {
    d.answer_file_dialog(path);
    d.then([this] { d.click(IDC_BROWSE); });
    d.then([this] {
      EXPECT_EQ("File is opened.", d.text(IDC_STATUS));
      EXPECT_EQ("Harbour Chandlery", d.text(IDC_COMPANY_NAME));
      EXPECT_EQ("03/01/2010", d.text(IDC_START));
      EXPECT_EQ("03/31/2010", d.text(IDC_UPTO));
    });
  }
  void close() {
    d.then([this] { d.press_escape(); });
    theApp.InitInstance();
    EXPECT_EQ(0u, d.steps_left());
  }
  // The fixture as a full removal that completed leaves it: only the
  // look-alikes of our adjustments, and nothing valued or started.
  void expect_fully_removed(const std::string& path) {
    EXPECT_EQ((std::vector<std::string>{"2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 "}),
              adjustments(path));
    EXPECT_EQ((std::map<std::string, std::string>{{"LastExecTime", "0"}, {"LastUpToDate", "0"}, {"StartDate", "0"}}),
              progress(path));
  }

  // Members are constructed in declaration order and destroyed in reverse, so the zone and the
  // test's folder are set up before the driver exists and outlast it.
  testenv::ScopedEnv env{kZone};
  ui::test::Driver d;
};

TEST_F(StrikelProgram, FullRemovalDeletesExactlyThePostedAdjustmentsAndResetsProgress) {
  const std::string text = testcompany::fixture(kFixture);
  const std::string path = make_company(env, "valued", text);
  const std::string never = make_company(
      env, "never",
      without_adjustments(text, [](const std::string& memo, const std::string&) { return memo == "FIFO valuation"; }));

  open(path);
  d.then([this] {
    EXPECT_TRUE(d.enabled(IDC_PROCESS));
    EXPECT_TRUE(d.checked(IDC_REMOVE_ALL));
    EXPECT_FALSE(d.checked(IDC_REMOVE_PERIOD));
    EXPECT_FALSE(d.enabled(IDC_NEW_UPTO));
    d.click(IDC_PROCESS);
  });
  d.then([this] {
    EXPECT_EQ("Request succeeded.  All FIFO inventory valuation has been removed from the file.", d.text(IDC_STATUS));
    EXPECT_EQ("03/31/2010", d.text(IDC_UPTO));
    // Nothing is left to remove until the file is opened again, and the
    // keyboard is not left on a grey button.
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_ALL));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_PERIOD));
    EXPECT_EQ(IDC_BROWSE, d.focus());
  });
  close();

  // Also the ones outside the stored period go; the look-alikes stay.
  expect_fully_removed(path);
  EXPECT_EQ(books_over(never, kDays), books_over(path, kDays));
}

TEST_F(StrikelProgram, ReopenedAfterFullRemovalTheFileCountsAsNeverValued) {
  const std::string path = make_company(env, "valued", testcompany::fixture(kFixture));
  open(path);
  d.then([this] { d.click(IDC_PROCESS); });
  d.answer_file_dialog(path);
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([this] {
    EXPECT_EQ("FIFO inventory valuation has never been performed on this file.", d.text(IDC_STATUS));
    EXPECT_EQ("", d.text(IDC_START));
    EXPECT_EQ("", d.text(IDC_UPTO));
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_ALL));
  });
  close();
}

// Every adjustment of ours dated after the chosen day goes, also the one a
// valuation that did not complete left after the last valued day.
TEST_F(StrikelProgram, PeriodRemovalDeletesTheDaysAfterTheChosenOneAndStoresIt) {
  // clang-format off
  struct Case {
    const char* what;
    int month, day;
    const char* shown;     // the new current up-to date
    const char* stored;    // "LastUpToDate" afterwards
    const char* status;
    std::vector<std::string> left;
  } const cases[] = {
      {"a day within the period", 3, 10, "03/10/2010", "2010-03-10T23:59:59-05:00",
       "Request succeeded.  All FIFO inventory valuation from 03/11/2010 to 03/31/2010 has been removed from the "
       "file.",
       {"2010-02-20 FIFO valuation", "2010-03-05 FIFO valuation", "2010-03-20 FIFO valuation ",
        "2010-03-22 fifo valuation", "2010-03-24 "}},
      // The next day is 23 hours long: 24 hours later is already the 15th.
      {"the day before the clocks go forward", 3, 13, "03/13/2010", "2010-03-13T23:59:59-05:00",
       "Request succeeded.  All FIFO inventory valuation from 03/14/2010 to 03/31/2010 has been removed from the "
       "file.",
       {"2010-02-20 FIFO valuation", "2010-03-05 FIFO valuation", "2010-03-20 FIFO valuation ",
        "2010-03-22 fifo valuation", "2010-03-24 "}},
      {"the start date itself stays valued", 3, 1, "03/01/2010", "2010-03-01T23:59:59-05:00",
       "Request succeeded.  All FIFO inventory valuation from 03/02/2010 to 03/31/2010 has been removed from the "
       "file.",
       {"2010-02-20 FIFO valuation", "2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 "}},
      {"a day after the last posting in the period", 3, 30, "03/30/2010", "2010-03-30T23:59:59-05:00",
       "Request succeeded.  All FIFO inventory valuation from 03/31/2010 to 03/31/2010 has been removed from the "
       "file.",
       {"2010-02-20 FIFO valuation", "2010-03-05 FIFO valuation", "2010-03-14 FIFO valuation",
        "2010-03-20 FIFO valuation", "2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 "}},
      // A removal after the last valued day itself takes out what lies after it.
      {"the current up-to date", 3, 31, "03/31/2010", "2010-03-31T23:59:59-05:00",
       "Request succeeded.  All FIFO inventory valuation after 03/31/2010 has been removed from the file.",
       {"2010-02-20 FIFO valuation", "2010-03-05 FIFO valuation", "2010-03-14 FIFO valuation",
        "2010-03-20 FIFO valuation", "2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 "}},
  };
  // clang-format on
  const std::string text = testcompany::fixture(kFixture);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "period" + std::to_string(++n);
    const std::string path = make_company(env, name, text);
    char from[32];
    snprintf(from, sizeof from, "2010-%02d-%02d", c.day == 31 ? 4 : 3, c.day == 31 ? 1 : c.day + 1);
    const std::string never = make_company(
        env, name + "never", without_adjustments(text, [&](const std::string& memo, const std::string& date) {
          return memo == "FIFO valuation" && date >= from;
        }));

    open(path);
    d.then([&] { d.click(IDC_REMOVE_PERIOD); });
    d.then([&] {
      EXPECT_TRUE(d.checked(IDC_REMOVE_PERIOD));
      EXPECT_FALSE(d.checked(IDC_REMOVE_ALL));
      EXPECT_TRUE(d.enabled(IDC_NEW_UPTO));
      EXPECT_TRUE(d.enabled(IDC_UPTO_LABEL));
      EXPECT_TRUE(d.set_date(IDC_NEW_UPTO, 2010, c.month, c.day));
      d.click(IDC_PROCESS);
    });
    d.then([&] {
      EXPECT_EQ(c.status, d.text(IDC_STATUS));
      EXPECT_EQ(c.shown, d.text(IDC_UPTO));
      EXPECT_EQ("03/01/2010", d.text(IDC_START));
    });
    close();

    EXPECT_EQ(c.left, adjustments(path));
    auto values = progress(path);
    EXPECT_EQ(c.stored, values["LastUpToDate"]);
    EXPECT_EQ("2010-03-01T00:00:00-05:00", values["StartDate"]);
    EXPECT_EQ("2010-04-02T09:30:00-05:00", values["LastExecTime"]);
    EXPECT_EQ(books_over(never, kDays), books_over(path, kDays));
  }
}

TEST_F(StrikelProgram, ChosenDayOutsideThePeriodIsRefusedAndChangesNothing) {
  const char kBeforeStart[] =
      "Request failed.  The Up To Date cannot be before the Start Date.  Please change the Up To Date to a later "
      "date.";
  const char kLater[] =
      "Request failed.  The new Up To Date cannot be after the current Up to Date.  Please change it to an "
      "earlier date.";
  struct Case {
    const char* what;
    int year, month, day;
    const char* status;
  } const cases[] = {
      {"the day before the start date", 2010, 2, 28, kBeforeStart},
      {"the day after the current up-to date", 2010, 4, 1, kLater},
      {"a later day", 2011, 1, 15, kLater},
  };
  const std::string path = make_company(env, "valued", testcompany::fixture(kFixture));
  open(path);
  d.then([this] { d.click(IDC_REMOVE_PERIOD); });
  for (const Case& c : cases) {
    d.then([&] {
      EXPECT_TRUE(d.set_date(IDC_NEW_UPTO, c.year, c.month, c.day));
      d.click(IDC_PROCESS);
    });
    d.then([&] {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.status, d.text(IDC_STATUS));
      EXPECT_EQ("03/31/2010", d.text(IDC_UPTO));
    });
  }
  close();
  EXPECT_EQ(kAllAdjustments, adjustments(path));
  EXPECT_EQ("2010-03-31T23:59:59-05:00", progress(path)["LastUpToDate"]);
}

TEST_F(StrikelProgram, OpeningAnotherFileLeavesOnlyTheFullRemovalChosen) {
  const std::string text = testcompany::fixture(kFixture);
  const std::string first = make_company(env, "first", text);
  const std::string second = make_company(env, "second", text);
  open(first);
  d.then([this] { d.click(IDC_REMOVE_PERIOD); });
  open(second);
  d.then([this] {
    EXPECT_TRUE(d.checked(IDC_REMOVE_ALL));
    EXPECT_FALSE(d.checked(IDC_REMOVE_PERIOD));
    EXPECT_FALSE(d.enabled(IDC_NEW_UPTO));
    EXPECT_FALSE(d.enabled(IDC_START_LABEL));
    EXPECT_TRUE(d.enabled(IDC_PROCESS));
  });
  // Cancelling the file dialog changes nothing, the status text neither.
  d.cancel_file_dialog();
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([&] {
    EXPECT_EQ("File is opened.", d.text(IDC_STATUS));
    EXPECT_EQ(second, d.text(IDC_FILE_PATH));
  });
  close();
}

TEST_F(StrikelProgram, FileWithoutValuationOffersNoRemoval) {
  const std::string path =
      make_company(env, "plain", "<Company><CompanyRet><CompanyName>Corner Shop</CompanyName></CompanyRet></Company>");
  d.then([this] {
    EXPECT_EQ("No QuickBooks file is opened.\n\nIf it is the first time opening the QuickBooks file, please have it "
              "opened in QuickBooks before proceeding.",
              d.text(IDC_STATUS));
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_ALL));
  });
  d.answer_file_dialog(path);
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([&] {
    EXPECT_EQ("FIFO inventory valuation has never been performed on this file.", d.text(IDC_STATUS));
    EXPECT_EQ("Corner Shop", d.text(IDC_COMPANY_NAME));
    EXPECT_EQ(path, d.text(IDC_FILE_PATH));
    EXPECT_EQ("", d.text(IDC_START));
    EXPECT_EQ("", d.text(IDC_UPTO));
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_ALL));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_PERIOD));
    EXPECT_TRUE(d.checked(IDC_REMOVE_ALL));
  });
  close();
  ASSERT_EQ(1u, d.file_dialogs().size());
  const ui::FileDialogRequest& asked = d.file_dialogs()[0];
  EXPECT_TRUE(asked.open);
  EXPECT_EQ(DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHAREAWARE), asked.flags);
  ASSERT_EQ(2u, asked.filters.size());
  EXPECT_EQ("QuickBooks Company Files (*.qbw)", asked.filters[0].description);
  EXPECT_EQ(std::vector<std::string>{"*.qbw"}, asked.filters[0].patterns);
  // The session's requests went to the event log beside the valuation
  // program's folder.
  EXPECT_NE(std::string::npos,
            testenv::read_file(env.path(".local/share/Corvane/qbevent.log")).find("<CompanyQueryRq"));
}

TEST_F(StrikelProgram, SystemMenuOpensTheAboutBox) {
  d.then([this] { EXPECT_TRUE(d.command(IDM_ABOUTBOX)); });
  d.then([this] {
    // The caption is that of the dialog in front. This step runs while the about box is still
    // open; Enter closes it and the next step finds the main window again.
    EXPECT_EQ("About Strikel", d.caption());
    d.press_enter();
  });
  d.then([this] { EXPECT_EQ("Remove Quarnel", d.caption()); });
  close();
}

TEST_F(StrikelProgram, FailedOpenShowsTheLibraryMessage) {
  const std::string missing = env.path("missing.qbw");
  d.answer_file_dialog(missing);
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([this] {
    const std::string status = d.text(IDC_STATUS);
    const std::string heading = "File open failed. It has the following error :\n";
    EXPECT_EQ(heading, status.substr(0, heading.size()));
    // The wording of the library's message is left open; there only has to be some text after the
    // heading.
    EXPECT_GT(status.size(), heading.size());
    EXPECT_EQ("", d.text(IDC_COMPANY_NAME));
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_NEW_UPTO));
  });
  close();
}

// A failed open leaves the choice as it was but offers nothing to process.
TEST_F(StrikelProgram, FailedOpenAfterAValuedFileOffersNoProcess) {
  const std::string text = testcompany::fixture(kFixture);
  const std::string valued = make_company(env, "valued", text);
  const std::string refusing =
      make_company(env, "refusing",
                   with_standin(text, "<Fault requestName=\"CompanyQueryRq\" statusCode=\"3250\" statusMessage=\"Not "
                                      "available.\"/>"));
  open(valued);
  d.then([this] { d.click(IDC_REMOVE_PERIOD); });
  d.answer_file_dialog(refusing);
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([&] {
    // A refused company query brings no text of its own.
    EXPECT_EQ("File open failed. It has the following error :\n", d.text(IDC_STATUS));
    EXPECT_EQ(refusing, d.text(IDC_FILE_PATH));
    EXPECT_EQ("", d.text(IDC_COMPANY_NAME));
    EXPECT_EQ("", d.text(IDC_START));
    EXPECT_EQ("", d.text(IDC_UPTO));
    EXPECT_FALSE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_NEW_UPTO));
    EXPECT_TRUE(d.enabled(IDC_START_LABEL));
    EXPECT_TRUE(d.enabled(IDC_REMOVE_ALL));
    EXPECT_TRUE(d.checked(IDC_REMOVE_PERIOD));
  });
  close();
}

// Whatever fails, the dialog says so and nothing claims success. The
// removal stores the progress first (the chosen day, or no valued day for the
// full removal); refused there, it deletes nothing. Whatever it leaves after
// that lies after the stored day, and the file still holds its start date,
// so the full removal stays on offer.
TEST_F(StrikelProgram, FailuresDuringRemovalAreShownAndNotTakenForSuccess) {
  // clang-format off
  struct Case {
    const char* what;
    const char* faults;
    bool period;
    const char* message;              // expected after the heading ("" = any text)
    std::vector<std::string> left;    // adjustments afterwards
    const char* stored;               // "LastUpToDate" afterwards
    const char* shown;                // the current up-to date shown afterwards
  } const cases[] = {
      // Requests: 1 host, 2 company, 3 the last valued day set back, 4 the
      // adjustments, then one per delete.
      {"the request processor fails at the second delete",
       "<Fault request=\"6\" hresult=\"0x80040408\" description=\"QuickBooks stopped answering.\"/>", false, "",
       {"2010-03-05 FIFO valuation", "2010-03-14 FIFO valuation", "2010-03-20 FIFO valuation",
        "2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 ", "2010-04-05 FIFO valuation"},
       "0", ""},
      {"QuickBooks refuses to set the last valued day back",
       "<Fault requestName=\"DataExtModRq\" statusCode=\"3175\" statusMessage=\"The record is in use.\"/>", false,
       "The record is in use.", kAllAdjustments, "2010-03-31T23:59:59-05:00", "03/31/2010"},
      {"QuickBooks refuses to store the chosen day",
       "<Fault requestName=\"DataExtModRq\" statusCode=\"3175\" statusMessage=\"The record is in use.\"/>", true,
       "The record is in use.", kAllAdjustments, "2010-03-31T23:59:59-05:00", "03/31/2010"},
      {"QuickBooks refuses the adjustments' query",
       "<Fault requestName=\"InventoryAdjustmentQueryRq\" statusCode=\"3170\" statusMessage=\"The list is in "
       "use.\"/>",
       false, "The list is in use.", kAllAdjustments, "0", ""},
      {"QuickBooks refuses the adjustments' query of a period",
       "<Fault requestName=\"InventoryAdjustmentQueryRq\" statusCode=\"3170\" statusMessage=\"The list is in "
       "use.\"/>",
       true, "The list is in use.", kAllAdjustments, "2010-03-10T23:59:59-05:00", "03/10/2010"},
      // The removal goes on past a refused delete, but does not say all is
      // gone: it gives QuickBooks' reason and how many of ours are left.
      {"QuickBooks refuses the deletes",
       "<Fault requestName=\"TxnDelRq\" statusCode=\"3260\" statusMessage=\"The transaction is in a closed "
       "period.\"/>",
       false,
       "The transaction is in a closed period.\n\n5 of the 5 FIFO valuation adjustments remain in the file.  No day "
       "is valued any more and the start date is kept; run this removal again once QuickBooks allows the delete.",
       kAllAdjustments, "0", ""},
      {"QuickBooks refuses the deletes of a period",
       "<Fault requestName=\"TxnDelRq\" statusCode=\"3260\" statusMessage=\"The transaction is in a closed "
       "period.\"/>",
       true,
       "The transaction is in a closed period.\n\n3 of the 3 FIFO valuation adjustments after 03/10/2010 remain in "
       "the file.  The file is valued up to 03/10/2010; run this removal again once QuickBooks allows the delete.",
       kAllAdjustments, "2010-03-10T23:59:59-05:00", "03/10/2010"},
  };
  // clang-format on
  const std::string text = testcompany::fixture(kFixture);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = make_company(env, "faulty" + std::to_string(++n), with_standin(text, c.faults));
    open(path);
    if (c.period) d.then([&] { d.click(IDC_REMOVE_PERIOD); });
    d.then([&] {
      if (c.period) {
        EXPECT_TRUE(d.set_date(IDC_NEW_UPTO, 2010, 3, 10));
      }
      d.click(IDC_PROCESS);
    });
    d.then([&] {
      const std::string status = d.text(IDC_STATUS);
      EXPECT_EQ(kFailed, status.substr(0, std::string(kFailed).size()));
      if (*c.message)
        EXPECT_EQ(std::string(kFailed) + c.message, status);
      else
        EXPECT_GT(status.size(), std::string(kFailed).size());
      EXPECT_EQ(c.shown, d.text(IDC_UPTO));
      // the removal can be run again; the period one only on a valued day
      EXPECT_TRUE(d.enabled(IDC_PROCESS));
      EXPECT_TRUE(d.enabled(IDC_REMOVE_ALL));
      EXPECT_EQ(*c.shown != '\0', d.enabled(IDC_REMOVE_PERIOD));
    });
    close();
    EXPECT_EQ(c.left, adjustments(path));
    EXPECT_EQ(c.stored, progress(path)["LastUpToDate"]);
    // no failed removal resets the start
    EXPECT_NE("0", progress(path)["StartDate"]);
  }
}

// A file that holds a start date but no valued day (a full removal refused
// or stopped after it set the last valued day back, or a first valuation
// that failed on its first day) is offered the full removal, which finishes
// it; the period removal needs a valued day.
TEST_F(StrikelProgram, StartedFileWithNothingValuedIsOfferedTheFullRemoval) {
  const char* const kNothingValued[] = {"2010-02-28T23:59:59-05:00", "0"};
  const std::string text = testcompany::fixture(kFixture);
  int n = 0;
  for (const char* upTo : kNothingValued) {
    SCOPED_TRACE(std::string("last valued day ") + upTo);
    std::string started = text;
    const std::string valued = "2010-03-31T23:59:59-05:00";
    started.replace(started.find(valued), valued.size(), upTo);
    const std::string path = make_company(env, "started" + std::to_string(++n), started);
    d.answer_file_dialog(path);
    d.then([&] { d.click(IDC_BROWSE); });
    d.then([&] {
      EXPECT_EQ(kStartedText, d.text(IDC_STATUS));
      EXPECT_EQ("03/01/2010", d.text(IDC_START));
      EXPECT_EQ("", d.text(IDC_UPTO));
      EXPECT_TRUE(d.enabled(IDC_PROCESS));
      EXPECT_TRUE(d.enabled(IDC_REMOVE_ALL));
      EXPECT_TRUE(d.checked(IDC_REMOVE_ALL));
      EXPECT_FALSE(d.enabled(IDC_REMOVE_PERIOD));
      d.click(IDC_PROCESS);
    });
    d.then([&] {
      EXPECT_EQ("Request succeeded.  All FIFO inventory valuation has been removed from the file.", d.text(IDC_STATUS));
      EXPECT_FALSE(d.enabled(IDC_PROCESS));
    });
    close();
    expect_fully_removed(path);
  }
}

// Stopped between its resets (QuickBooks stops answering at the reset of
// the moment of the start, request 10: 1 host, 2 company, 3 the last valued
// day, 4 the adjustments, 5-9 the deletes), the full removal leaves the start
// date; opened again, the file is offered the removal, which finishes.
TEST_F(StrikelProgram, FullRemovalStoppedBetweenItsResetsCanBeFinished) {
  const std::string path = make_company(
      env, "stopped",
      with_standin(testcompany::fixture(kFixture),
                   "<Fault request=\"10\" hresult=\"0x80040408\" description=\"QuickBooks stopped answering.\"/>"));
  open(path);
  d.then([this] { d.click(IDC_PROCESS); });
  d.then([this] {
    EXPECT_EQ(0u, d.text(IDC_STATUS).find(kFailed));
    EXPECT_NE(std::string::npos, d.text(IDC_STATUS).find("QuickBooks stopped answering."));
    EXPECT_EQ("", d.text(IDC_UPTO));
    EXPECT_TRUE(d.enabled(IDC_PROCESS));
    EXPECT_FALSE(d.enabled(IDC_REMOVE_PERIOD));
  });
  d.answer_file_dialog(path);
  d.then([this] { d.click(IDC_BROWSE); });
  d.then([this] {
    EXPECT_EQ(kStartedText, d.text(IDC_STATUS));
    EXPECT_TRUE(d.enabled(IDC_PROCESS));
    d.click(IDC_PROCESS);
  });
  d.then([this] {
    EXPECT_EQ("Request succeeded.  All FIFO inventory valuation has been removed from the file.", d.text(IDC_STATUS));
  });
  close();
  expect_fully_removed(path);
}

// QuickBooks refuses the delete of the adjustment of March 14 (its closing
// date), once or for good: the removal says so, with QuickBooks' reason and
// how many of ours are left, and the same removal stays on offer (the period
// one with the chosen day, now the current up-to date); run again it
// finishes, or fails the same way while the refusal stays.
TEST_F(StrikelProgram, RemovalWithARefusedDeleteIsReportedAndCanBeRunAgain) {
  const std::string closing = testcom::RefusedDeletes::kClosingDateMessage;
  const std::string again = "Request succeeded.  All FIFO inventory valuation after 03/10/2010 has been removed from "
                            "the file.";
  for (const bool period : {true, false}) {
    for (const bool forGood : {false, true}) {
      SCOPED_TRACE(std::string(period ? "removal after March 10" : "full removal") +
                   (forGood ? ", refused for good" : ", refused once"));
      const std::string path = make_company(env, period ? "period" : "full", testcompany::fixture(kFixture));
      testcom::RefusedDeletes refused;
      for (const qbstandin::Record& r : qbstandin::CompanyFile(path).records("InventoryAdjustment"))
        if (r.memo == "FIFO valuation" && r.txn_date == "2010-03-14") refused.Refuse(r.id, forGood ? -1 : 1);
      open(path);
      if (period) {
        d.then([&] { d.click(IDC_REMOVE_PERIOD); });
        d.then([&] { EXPECT_TRUE(d.set_date(IDC_NEW_UPTO, 2010, 3, 10)); });
      }
      d.then([&] { d.click(IDC_PROCESS); });
      d.then([&] {
        EXPECT_EQ(std::string(kFailed) + closing + "\n\n" +
                      (period ? "1 of the 3 FIFO valuation adjustments after 03/10/2010 remains in the file.  The "
                                "file is valued up to 03/10/2010; run this removal again once QuickBooks allows "
                                "the delete."
                              : "1 of the 5 FIFO valuation adjustments remains in the file.  No day is valued any "
                                "more and the start date is kept; run this removal again once QuickBooks allows "
                                "the delete."),
                  d.text(IDC_STATUS));
        EXPECT_EQ(period ? "03/10/2010" : "", d.text(IDC_UPTO));
        EXPECT_TRUE(d.enabled(IDC_PROCESS));
        EXPECT_EQ(period, d.enabled(IDC_REMOVE_PERIOD));
        d.click(IDC_PROCESS);
      });
      d.then([&] {
        if (forGood)
          EXPECT_EQ(std::string(kFailed) + closing + "\n\n" +
                        (period ? "1 of the 1 FIFO valuation adjustments after 03/10/2010 remains in the file.  "
                                  "The file is valued up to 03/10/2010; run this removal again once QuickBooks "
                                  "allows the delete."
                                : "1 of the 1 FIFO valuation adjustments remains in the file.  No day is valued "
                                  "any more and the start date is kept; run this removal again once QuickBooks "
                                  "allows the delete."),
                    d.text(IDC_STATUS));
        else
          EXPECT_EQ(period ? again : "Request succeeded.  All FIFO inventory valuation has been removed from the file.",
                    d.text(IDC_STATUS));
      });
      close();
      std::vector<std::string> left = {"2010-03-20 FIFO valuation ", "2010-03-22 fifo valuation", "2010-03-24 "};
      if (period)
        left = {"2010-02-20 FIFO valuation", "2010-03-05 FIFO valuation", "2010-03-20 FIFO valuation ",
                "2010-03-22 fifo valuation", "2010-03-24 "};
      if (forGood) left.insert(left.begin() + (period ? 2 : 0), "2010-03-14 FIFO valuation");
      EXPECT_EQ(left, adjustments(path));
      auto values = progress(path);
      EXPECT_EQ(period ? "2010-03-10T23:59:59-05:00" : "0", values["LastUpToDate"]);
      EXPECT_EQ(forGood || period ? "2010-03-01T00:00:00-05:00" : "0", values["StartDate"]);
    }
  }
}

}  // namespace
