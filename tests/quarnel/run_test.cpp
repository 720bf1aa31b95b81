// The valuation run against the stand-in QuickBooks: days valued and stored
// one by one, the report's name and sections, the run's lines in the
// activity log, and the stops: a day whose posting fails, a day whose
// storing fails, and a library failure before the first day.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Quarnel/quarneldoc.h"
#include "Tessel/qbprogressdlg.h"
#include "platform/uitest/driver.h"
#include "qbstandin/company.h"
#include "qbstandin/valuation.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"
#include "tests/support/wrapped_processor.h"

namespace {

const char kFixture[] = "quarnel_sales_over_three_days.xml";

// The fixture with stand-in settings put in front of its records.
std::string WithStandIn(const std::string& settings) {
  std::string text = testcompany::fixture(kFixture);
  text.insert(text.find("<Company>") + 9, "\n  <StandIn>" + settings + "</StandIn>");
  return text;
}

std::string Section(const char* date, const std::string& lines) {
  return std::string("\"FIFO Valuation on ") + date + "\"\n" +
         "\"(List of items and the list of most recent transactions of their receiving)\"\n\n"
         "\"Item\",\"Qty\",\"QB Value\",\"FIFO Value\"\n"
         "\"\",\"\",\"\",\"\",\"Txn Type\",\"Ref Number\",\"Txn Date\",\"Qty\",\"Item Cost\"\n" +
         lines + "\n\n\n";
}

// The editions that value assemblies write a second section per day, here
// without items: the company has no assemblies.
const std::string kDay1 = Section("01/01/2011", "\"Widget\",8.00,16.00,16.00\n"
                                                "\"\",\"\",\"\",\"\",\"Bill\",\"B-1\",2011/01/01,8.00,2.000000\n") +
                          Section("01/01/2011", "");
const std::string kDay2 = Section("01/02/2011", "\"Widget\",7.00,14.00,14.00\n"
                                                "\"\",\"\",\"\",\"\",\"Bill\",\"B-1\",2011/01/01,7.00,2.000000\n") +
                          Section("01/02/2011", "");
const std::string kDay3 = Section("01/03/2011", "\"Widget\",12.00,38.12,44.00\n"
                                                "\"\",\"\",\"\",\"\",\"Bill\",\"B-2\",2011/01/03,10.00,4.000000\n"
                                                "\"\",\"\",\"\",\"\",\"Bill\",\"B-1\",2011/01/01,2.00,2.000000\n") +
                          Section("01/03/2011", "");

// QuickBooks answers the first page of the bills with a warning: processed,
// its records returned, more to come.
class WarnFirstBillPage final : public testcom::WrappedProcessor {
 public:
  explicit WarnFirstBillPage(IQbRequestProcessor* inner) : WrappedProcessor(inner) {}

  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* response) override {
    const HRESULT hr = inner_->ProcessRequest(ticket, request, response);
    const std::string text = com::from_bstr(request);
    if (FAILED(hr) || text.find("<BillQueryRq") == std::string::npos ||
        text.find("iterator=\"Start\"") == std::string::npos)
      return hr;
    std::string reply = com::from_bstr(*response);
    const std::string ok = "statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"";
    const size_t at = reply.find(ok);
    if (at != std::string::npos) {
      reply.replace(at, ok.size(),
                    "statusCode=\"530\" statusSeverity=\"Warn\" statusMessage=\"The field &quot;Memo&quot; is "
                    "not supported by this implementation.\"");
      SysFreeString(*response);
      *response = com::to_bstr(reply);
      ++rewritten;
    }
    return hr;
  }
  static int rewritten;
};
int WarnFirstBillPage::rewritten = 0;

HRESULT CreateWarnFirstBillPage(IUnknown* outer, REFIID iid, void** object) {
  return testcom::CreateWrapped(outer, iid, object,
                                [](IQbRequestProcessor* inner) { return new WarnFirstBillPage(inner); });
}

// 500 Widgets billed one by one at 1.00 on the first day and 50 at 2.00 on
// the second, more than one page of bills; 500 sold on the third. FIFO keeps
// the 50 newest at 2.00: 100.00 (QuickBooks' average 54.55).
std::string ManyBills() {
  std::string text =
      "<?xml version=\"1.0\"?>\n<Company>\n"
      "  <AccountRet><Name>Accounts Payable</Name><AccountType>AccountsPayable</AccountType></AccountRet>\n"
      "  <AccountRet><Name>Accounts Receivable</Name><AccountType>AccountsReceivable</AccountType></AccountRet>\n"
      "  <AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>\n"
      "  <AccountRet><Name>Sales</Name><AccountType>Income</AccountType></AccountRet>\n"
      "  <AccountRet><Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType></AccountRet>\n"
      "  <CustomerRet><Name>Marina Cafe</Name></CustomerRet>\n"
      "  <VendorRet><Name>Coast Wholesale</Name></VendorRet>\n"
      "  <ItemInventoryRet><Name>Widget</Name><IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
      "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
      "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef></ItemInventoryRet>\n";
  for (int i = 1; i <= 550; ++i)
    text += std::string("  <BillRet><VendorRef><FullName>Coast Wholesale</FullName></VendorRef><TxnDate>") +
            (i <= 500 ? "2011-01-01" : "2011-01-02") + "</TxnDate><RefNumber>B-" + std::to_string(i) +
            "</RefNumber><ItemLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>1</Quantity>"
            "<Amount>" +
            (i <= 500 ? "1.00" : "2.00") + "</Amount></ItemLineRet></BillRet>\n";
  text += "  <InvoiceRet><CustomerRef><FullName>Marina Cafe</FullName></CustomerRef><TxnDate>2011-01-03</TxnDate>"
          "<RefNumber>1001</RefNumber><InvoiceLineRet><ItemRef><FullName>Widget</FullName></ItemRef>"
          "<Quantity>500</Quantity><Amount>1500.00</Amount></InvoiceLineRet></InvoiceRet>\n"
          "</Company>\n";
  return text;
}

class RunTest : public ::testing::Test {
 protected:
  void Open(const std::string& fixture) {
    qbw_ = testcompany::make_company(env_, "Three Day Books", fixture);
    doc_ = std::make_unique<CQuarnelDoc>();
    doc_->SetEdition("QB_Premier");
    doc_->m_strPath = qbw_.c_str();
    doc_->m_strTitle = "Three Day Books";
    ASSERT_EQ(1, doc_->OpenCompanyFile(qbw_.c_str())) << doc_->m_strError;
  }
  BOOL Run(int day) {
    CTime upTo(2011, 1, day, 23, 59, 59);
    return doc_->Process(&upTo);
  }
  // Ends the session, so that the company file can be read directly.
  void Close() { doc_.reset(); }
  std::string Report() { return testenv::read_file(quarneltest::on_disk(reportPath_)); }
  std::vector<testcompany::Posted> Adjustments() { return testcompany::posted_adjustments(qbw_); }

  testenv::ScopedEnv env_;
  std::string qbw_;
  std::unique_ptr<CQuarnelDoc> doc_;
  CString reportPath_;
};

}  // namespace

TEST_F(RunTest, ValuesEachDayAndStoresIt) {
  Open(testcompany::fixture(kFixture));
  ASSERT_TRUE(Run(3)) << doc_->m_strError;
  EXPECT_EQ("2011-01-03 23:59:59", quarneltest::shown(doc_->m_pLastUpToDate));
  // the run's lists are gone
  EXPECT_EQ(nullptr, doc_->m_pItems);
  EXPECT_EQ(nullptr, doc_->m_pTxns);
  EXPECT_FALSE(doc_->m_fileReport.IsOpen());
  reportPath_ = doc_->m_strReportPath;
  const std::string log = testenv::read_file(quarneltest::on_disk(doc_->GetDataFolder()) + "/activity.txt");
  Close();

  EXPECT_EQ(quarneltest::on_disk(CString(env_.path("Documents").c_str())) +
                "/Corvane/Quarnel Reports/Three Day Books/quarnel20110101_20110103.csv",
            quarneltest::on_disk(reportPath_));
  EXPECT_EQ(kDay1 + kDay2 + kDay3, Report());
  EXPECT_EQ(0u, log.find("Start date : 01/01/2011\n"
                         "Last up to date : not specified\n"
                         "New up to date : 01/03/2011\n"
                         "MultiCurrency is turned off\n"))
      << log;
  EXPECT_EQ("2011-01-03T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);

  // only the 3rd needed an adjustment; QuickBooks now carries the FIFO value
  auto posted = Adjustments();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("2011-01-03", posted[0].date);
  qbstandin::CompanyFile file(qbw_);
  qbstandin::Valuation valuation(file);
  auto positions = valuation.positions("2011-01-03", {"ItemInventory"});
  ASSERT_EQ(1u, positions.size());
  EXPECT_EQ(4400, positions[0].value.cents);
}

TEST_F(RunTest, NextRunStartsAfterTheLastValuedDay) {
  Open(testcompany::fixture(kFixture));
  ASSERT_TRUE(Run(2)) << doc_->m_strError;
  // the 3rd alone, then the 4th, which has no transactions and no section
  ASSERT_TRUE(Run(3)) << doc_->m_strError;
  reportPath_ = doc_->m_strReportPath;
  EXPECT_EQ(kDay3, Report());
  EXPECT_EQ("quarnel20110103.csv", std::filesystem::path(quarneltest::on_disk(reportPath_)).filename().string());
  ASSERT_TRUE(Run(4)) << doc_->m_strError;
  reportPath_ = doc_->m_strReportPath;
  EXPECT_EQ("", Report());
  EXPECT_EQ("quarnel20110104.csv", std::filesystem::path(quarneltest::on_disk(reportPath_)).filename().string());
  EXPECT_EQ("2011-01-04 23:59:59", quarneltest::shown(doc_->m_pLastUpToDate));

  // both runs went into one log, the first run's lines first
  const std::string log = testenv::read_file(quarneltest::on_disk(doc_->GetDataFolder()) + "/activity.txt");
  const size_t second = log.find("Last up to date : 01/02/2011\nNew up to date : 01/03/2011\n");
  ASSERT_NE(std::string::npos, second) << log;
  EXPECT_LT(log.find("Last up to date : not specified\nNew up to date : 01/02/2011\n"), second);
  Close();
  EXPECT_EQ("2011-01-04T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);
}

TEST_F(RunTest, FirstValuationOfANewFileStartsOnTheStartDay) {
  // the same books, never valued: no data extensions yet
  std::string fixture = testcompany::fixture(kFixture);
  fixture.erase(fixture.find("    <DataExtRet>"), fixture.find("  </CompanyRet>") - fixture.find("    <DataExtRet>"));
  while (fixture.find("<DataExtDefRet>") != std::string::npos) {
    size_t from = fixture.find("  <DataExtDefRet>");
    size_t to = fixture.find("</DataExtDefRet>\n") + 17;
    fixture.erase(from, to - from);
  }
  Open(fixture);
  ASSERT_EQ(1, doc_->m_bNoStartDate);
  ASSERT_EQ(1, doc_->DefineDataExtensions()) << doc_->m_strError;
  doc_->m_pStartDate = new CTime(2011, 1, 2, 0, 0, 0);
  ASSERT_EQ(1, doc_->SaveStartDate()) << doc_->m_strError;
  ASSERT_TRUE(Run(2)) << doc_->m_strError;
  reportPath_ = doc_->m_strReportPath;
  EXPECT_EQ("quarnel20110102.csv", std::filesystem::path(quarneltest::on_disk(reportPath_)).filename().string());
  // the bill of the 1st lies before the start: QuickBooks' own value of the
  // day before the start stands in for it
  EXPECT_EQ(Section("01/02/2011", "\"Widget\",7.00,14.00,14.00\n"
                                  "\"\",\"\",\"\",\"\",\"Before FIFO\",\"\",2011/01/01,7.00,2.000000\n") +
                Section("01/02/2011", ""),
            Report());
  Close();
  auto stored = testcompany::progress(qbw_);
  EXPECT_EQ("2011-01-02T00:00:00+00:00", stored["StartDate"]);
  EXPECT_EQ("2011-01-02T23:59:59+00:00", stored["LastUpToDate"]);
}

TEST_F(RunTest, FailedPostingStopsTheRunKeepingTheDaysBefore) {
  Open(WithStandIn("<Fault requestName=\"InventoryAdjustmentAddRq\" statusCode=\"3140\" "
                   "statusMessage=\"There is an invalid reference.\"/>"));
  EXPECT_FALSE(Run(4));
  EXPECT_STREQ("There is an invalid reference.", doc_->m_strError);
  EXPECT_EQ("2011-01-02 23:59:59", quarneltest::shown(doc_->m_pLastUpToDate));
  reportPath_ = doc_->m_strReportPath;
  // the failed day has no section
  EXPECT_EQ(kDay1 + kDay2, Report());
  Close();
  EXPECT_EQ("2011-01-02T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);
  EXPECT_TRUE(Adjustments().empty());
}

TEST_F(RunTest, FailedStoreOfTheFirstDayLeavesNothingValued) {
  Open(WithStandIn("<Fault requestName=\"DataExtModRq\" statusCode=\"3120\" statusMessage=\"Object not found.\"/>"));
  EXPECT_FALSE(Run(3));
  EXPECT_STREQ("Object not found.", doc_->m_strError);
  EXPECT_EQ(nullptr, doc_->m_pLastUpToDate);
  Close();
  EXPECT_EQ("2010-12-31T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);
}

TEST_F(RunTest, LibraryFailureBeforeTheFirstDayValuesNothing) {
  // opening sends three requests (host, company, preferences); the run's
  // first query fails
  Open(WithStandIn("<Fault request=\"4\" hresult=\"0x80040400\" description=\"The request could not be read.\"/>"));
  EXPECT_FALSE(Run(3));
  EXPECT_STREQ("Failure in sending XML : Error = 80040400, The request could not be read.\n", doc_->m_strError);
  EXPECT_EQ(nullptr, doc_->m_pLastUpToDate);
  EXPECT_EQ(nullptr, doc_->m_pAssemblyItems);
  EXPECT_TRUE(doc_->m_strReportPath.IsEmpty());
}

TEST_F(RunTest, ValuesEveryDateAcrossClockChanges) {
  env_.set_zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    const char* what;
    const char *start, *before;
    int month, lastDay;
    std::vector<std::string> days;
  };
  const Case cases[] = {
      // the 14th has 23 hours: 24 hours after the 13th's end is the 15th
      {"spring forward",
       "2010-03-13T00:00:00-05:00",
       "2010-03-12T23:59:59-05:00",
       3,
       15,
       {"03/13/2010", "03/14/2010", "03/15/2010"}},
      // the 7th has 25 hours
      {"fall back",
       "2010-11-06T00:00:00-05:00",
       "2010-11-05T23:59:59-05:00",
       11,
       8,
       {"11/06/2010", "11/07/2010", "11/08/2010"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(quarneltest::company_with_progress({{"StartDate", c.start}, {"LastUpToDate", c.before}}));
    CTime upTo(2010, c.month, c.lastDay, 23, 59, 59);
    ASSERT_TRUE(doc_->Process(&upTo)) << doc_->m_strError;
    EXPECT_EQ(quarneltest::shown(&upTo), quarneltest::shown(doc_->m_pLastUpToDate));
    const std::string log = testenv::read_file(quarneltest::on_disk(doc_->GetDataFolder()) + "/activity.txt");
    size_t at = 0;
    for (const std::string& day : c.days) {
      at = log.find("Processing Day " + day + "\n", at);
      EXPECT_NE(std::string::npos, at) << day << "\n" << log;
    }
    size_t days = 0;
    for (size_t p = log.find("Processing Day "); p != std::string::npos; p = log.find("Processing Day ", p + 1)) ++days;
    EXPECT_EQ(c.days.size(), days) << log;
    Close();
    char stored[40];
    snprintf(stored, sizeof stored, "2010-%02d-%02dT23:59:59-05:00", c.month, c.lastDay);
    EXPECT_EQ(stored, testcompany::progress(qbw_)["LastUpToDate"]);
    std::filesystem::remove(qbw_);
  }
}

TEST_F(RunTest, RunWithoutStartDateIsRefused) {
  Open(quarneltest::company_with_progress({}));
  EXPECT_FALSE(Run(3));
  EXPECT_STREQ("Internal Error : 8001", doc_->m_strError);
}

TEST_F(RunTest, WarningOnAPageOfBillsStillReadsEveryBill) {
  // A warning page ending the list would leave the second day's lots out,
  // and the run would report success over a short list.
  for (const bool warned : {false, true}) {
    SCOPED_TRACE(warned ? "first page warned" : "clean");
    const std::string qbw = testcompany::make_company(env_, warned ? "warned" : "clean", ManyBills());
    WarnFirstBillPage::rewritten = 0;
    if (warned) com::register_inproc_server(CLSID_RequestProcessor, &CreateWarnFirstBillPage);
    {
      auto doc = quarneltest::open_doc(qbw, "QB_Premier");
      EXPECT_TRUE(quarneltest::first_run(*doc, 2011, 1, 1, 2011, 1, 3)) << doc->m_strError;
    }
    com::register_inproc_server(CLSID_RequestProcessor, &qbstandin::create_request_processor);
    EXPECT_EQ(warned ? 1 : 0, WarnFirstBillPage::rewritten);
    EXPECT_EQ("50 100.00", testcompany::books(qbw, "2011-01-03").at("Widget"));
  }
}

TEST_F(RunTest, PeriodListsOfTheRun) {
  Open(testcompany::fixture("quarnel_period_lists.xml"));
  doc_->m_pStartDate = new CTime(2011, 1, 1, 0, 0, 0);

  // the empty name first, then the classes in reply order
  doc_->LoadClasses();
  ASSERT_EQ(4, doc_->m_arrClasses.GetSize());
  EXPECT_STREQ("", doc_->m_arrClasses.GetAt(0));
  EXPECT_STREQ("East", doc_->m_arrClasses.GetAt(1));
  EXPECT_STREQ("West", doc_->m_arrClasses.GetAt(2));
  EXPECT_STREQ("West:North", doc_->m_arrClasses.GetAt(3));

  // each account once, in order of first appearance
  doc_->m_arrCogsAccounts.Add("");
  for (const char* name : {"Cost of Goods Sold", "Parts Cost", "Cost of Goods Sold", ""}) doc_->AddCogsAccount(name);
  ASSERT_EQ(3, doc_->m_arrCogsAccounts.GetSize());
  EXPECT_STREQ("Parts Cost", doc_->m_arrCogsAccounts.GetAt(2));

  // a purchase cost from either record form, empty when there is none
  std::unique_ptr<CMapStringToString> costs(doc_->LoadPurchaseCosts());
  ASSERT_NE(nullptr, costs);
  EXPECT_EQ(3, costs->GetCount());
  CString cost;
  EXPECT_TRUE(costs->Lookup("Glue", cost));
  EXPECT_STREQ("1.25", cost);
  EXPECT_TRUE(costs->Lookup("Labour", cost));
  EXPECT_STREQ("25.00", cost);
  EXPECT_TRUE(costs->Lookup("Freight", cost));
  EXPECT_STREQ("", cost);

  // adjustments against cost of goods sold are no receiving transactions
  doc_->QueryAdjustments(CTime(2011, 1, 31, 23, 59, 59));
  ASSERT_NE(nullptr, doc_->m_pAdjustments);
  ASSERT_EQ(1, doc_->m_pAdjustments->GetSize());
  EXPECT_STREQ("A-1", doc_->m_pAdjustments->GetAt(0)->GetString("RefNumber"));
  std::unique_ptr<CPtrArray> lines(doc_->m_pAdjustments->GetAt(0)->FindFields("InventoryAdjustmentLineRet"));
  EXPECT_EQ(1, lines->GetSize());
}

TEST_F(RunTest, LogThatCannotBeOpenedLeavesTheRunAlone) {
  Open(testcompany::fixture(kFixture));
  // a folder stands where the log should be
  const std::string log = quarneltest::on_disk(doc_->GetDataFolder()) + "/activity.txt";
  std::filesystem::create_directories(log);
  ASSERT_TRUE(Run(3)) << doc_->m_strError;
  EXPECT_EQ("2011-01-03 23:59:59", quarneltest::shown(doc_->m_pLastUpToDate));
  reportPath_ = doc_->m_strReportPath;
  EXPECT_EQ(kDay1 + kDay2 + kDay3, Report());
  // a second run does not try again
  ASSERT_TRUE(Run(4)) << doc_->m_strError;
  EXPECT_TRUE(std::filesystem::is_directory(log));
  Close();
  EXPECT_EQ("2011-01-04T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);
}

namespace {

// The idle processing that the busy dialog's pumps run: once the report
// holds its first section, its writes go to a full disk.
class FullDiskApp : public CWinApp {
 public:
  CQuarnelDoc* doc = nullptr;
  bool full = false;
  BOOL OnIdle(LONG lCount) override {
    if (!full && doc != nullptr && doc->m_fileReport.IsOpen() && doc->m_fileReport.GetLength() > 0) {
      const int disk = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      EXPECT_LE(0, disk);
      ::dup2(disk, static_cast<int>(reinterpret_cast<intptr_t>(doc->m_fileReport.m_hFile)));
      ::close(disk);
      full = true;
    }
    return CWinApp::OnIdle(lCount);
  }
};

}  // namespace

TEST_F(RunTest, ReportWriteFailureValuesEveryDayAndSaysSo) {
  ui::test::Driver driver;
  FullDiskApp app;
  Open(testcompany::fixture(kFixture));
  app.doc = doc_.get();
  ShowProgressDlg();
  const BOOL ok = Run(3);
  HideProgressDlg();
  DestroyProgressDlg();
  ASSERT_TRUE(app.full);
  EXPECT_FALSE(ok);
  reportPath_ = doc_->m_strReportPath;
  EXPECT_EQ("The valuation is completed, but the report " + std::string(static_cast<LPCTSTR>(reportPath_)) +
                " could not be written completely.",
            std::string(static_cast<LPCTSTR>(doc_->m_strError)));
  // every day valued and stored all the same
  EXPECT_EQ("2011-01-03 23:59:59", quarneltest::shown(doc_->m_pLastUpToDate));
  EXPECT_FALSE(doc_->m_fileReport.IsOpen());
  EXPECT_EQ(kDay1, Report());
  Close();
  EXPECT_EQ("2011-01-03T23:59:59+00:00", testcompany::progress(qbw_)["LastUpToDate"]);
  EXPECT_EQ(1u, Adjustments().size());
}
