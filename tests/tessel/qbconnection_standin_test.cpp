// CQbConnection and the queries against the stand-in QuickBooks on fixture
// companies: opening in each mode, a refused mode, a request the processor
// rejects, paging through a long list, and the company, preferences and
// customer look-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Tessel/tessel.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"

namespace {

// Every test works in its own env_, whose root folder also receives the event log. A test builds a
// company file there, hands its path to connect(), opens the connection in the mode under test and
// runs its queries. The connections are locals of the test bodies, so they are destroyed before
// env_.
class QbConnectionStandIn : public ::testing::Test {
 protected:
  std::unique_ptr<CQbConnection> connect(const std::string& qbw) {
    return std::make_unique<CQbConnection>(qbw.c_str(), "Quarnel", "Corvane", env_.root().c_str());
  }
  // Both callers destroy their connection first, so the text they search is the whole log of a
  // finished connection.
  std::string log() { return testenv::read_file(env_.path("qbevent.log")); }

  testenv::ScopedEnv env_;
};

}  // namespace

TEST_F(QbConnectionStandIn, OpensInSingleUserAndInAnyMode) {
  const std::string qbw =
      testcompany::make_company(env_, "books", testcompany::fixture("stock_build_and_stored_progress.xml"));
  for (BOOL single_user : {TRUE, FALSE}) {
    SCOPED_TRACE(single_user ? "single-user" : "any mode");
    auto qb = connect(qbw);
    qb->Open(single_user);
    EXPECT_TRUE(qb->IsOpen());
    EXPECT_EQ(S_OK, qb->GetOpenResult());
    // the stand-in offers versions above the 2.0 the host query goes out with
    CString header = qb->GetRequestHeader();
    // The opening quote is part of the searched text, so only exactly 2.0 matches: "12.0" does
    // not, nor does the XML declaration with its "1.0".
    EXPECT_EQ(std::string::npos, std::string(header).find("version=\"2.0\"?>")) << header;
    std::unique_ptr<CQbObject> company(qb->QueryCompany());
    ASSERT_NE(nullptr, company);
    EXPECT_STREQ("Hardware & Sons", company->GetString("CompanyName"));
    // Closed by hand rather than by the destructor, so that IsOpen can still be asked afterwards.
    // The second round then opens the same company file again.
    qb->Close();
    EXPECT_FALSE(qb->IsOpen());
  }
}

TEST_F(QbConnectionStandIn, FileOpenInMultiUserModeRefusesSingleUser) {
  const std::string qbw =
      testcompany::make_company(env_, "shared", testcompany::fixture("open_in_multi_user_mode.xml"));
  auto qb = connect(qbw);
  try {
    qb->Open(TRUE);
    FAIL() << "single-user open succeeded";
  } catch (CQbException e) {
    EXPECT_STREQ("Error = 80040410, The QuickBooks company data file is currently open in a mode other than the one "
                 "specified by your application.\n",
                 e.GetErrorMessage());
  }
  // The result outlives the exception, so a caller can still tell why the open failed. The cast is
  // needed because the literal is unsigned and HRESULT is signed.
  EXPECT_EQ((HRESULT)0x80040410, qb->GetOpenResult());
  // The refused connection goes before the next one is made, so nothing of it is left when the
  // file is opened in any mode.
  qb.reset();

  auto any = connect(qbw);
  any->Open(FALSE);
  EXPECT_TRUE(any->IsOpen());
  std::unique_ptr<CQbObject> company(any->QueryCompany());
  ASSERT_NE(nullptr, company);
  EXPECT_STREQ("Shared Books", company->GetString("CompanyName"));
}

TEST_F(QbConnectionStandIn, RejectedRequestIsReportedLoggedAndLeavesTheConnectionOpen) {
  const std::string qbw =
      testcompany::make_company(env_, "faulty", testcompany::fixture("second_request_rejected.xml"));
  // Open itself sends the host query as the first request, so the rejected second request is the
  // customer query below. Another request sent during Open would move the rejection.
  auto qb = connect(qbw);
  qb->Open();
  const std::string failure =
      "Failure in sending XML : Error = 80040400, QuickBooks found an error when parsing the provided XML text "
      "stream.\n";
  try {
    delete qb->QueryCustomer(nullptr);
    FAIL() << "the request went through";
  } catch (CQbException e) {
    EXPECT_EQ(failure, std::string(e.GetErrorMessage()));
  }
  EXPECT_TRUE(qb->IsOpen());
  // The call itself failed, so there is no reply to take a status code from, and -1 stands in its
  // place.
  EXPECT_EQ(-1, qb->GetStatusCode());
  EXPECT_EQ(failure, std::string(qb->GetLastError()));

  std::unique_ptr<CQbObjectList> customers(qb->QueryCustomer(nullptr));
  ASSERT_NE(nullptr, customers);
  EXPECT_EQ(1, customers->GetSize());
  qb.reset();

  // the failure stands between the request and the next entry, as one
  // entry followed by an empty line
  const std::string text = log();
  size_t request = text.find("<CustomerQueryRq requestID=\"1688\"></CustomerQueryRq>");
  size_t failed = text.find(failure);
  // Both customer queries carry the same request ID, so the second is found by searching on from
  // just past the first. If the first is missing, request + 1 wraps to 0, which does no harm: the
  // assertion below ends the test.
  size_t next = text.find("<CustomerQueryRq requestID=\"1688\"></CustomerQueryRq>", request + 1);
  ASSERT_NE(std::string::npos, request);
  ASSERT_NE(std::string::npos, failed);
  ASSERT_NE(std::string::npos, next);
  EXPECT_LT(request, failed);
  EXPECT_LT(failed, next);
  // The failure text ends with its own line feed, and the log adds one per entry. The two
  // characters from that last position on must therefore both be line feeds.
  EXPECT_EQ("\n\n", text.substr(failed + failure.size() - 1, 2));
  // The last line feed before the second request must be the one that makes the empty line, so no
  // other entry stands between the two.
  EXPECT_EQ(text.rfind('\n', next), failed + failure.size());
}

TEST_F(QbConnectionStandIn, PagesThroughTwelveHundredItemsInThreeRequests) {
  // The three accounts come first because each item below refers to them by FullName.
  std::string fixture =
      "<Company><CompanyRet><CompanyName>Many Items</CompanyName></CompanyRet>"
      "<AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>"
      "<AccountRet><Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType></AccountRet>"
      "<AccountRet><Name>Sales</Name><AccountType>Income</AccountType></AccountRet>\n";
  for (int i = 0; i < 1200; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Part %04d", i);
    fixture += std::string("<ItemInventoryRet><Name>") + name +
               "</Name><IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
               "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
               "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef></ItemInventoryRet>\n";
  }
  fixture += "</Company>\n";
  const std::string qbw = testcompany::make_company(env_, "many", fixture);

  auto qb = connect(qbw);
  qb->Open();
  CQbFieldList filter;
  filter.Add("ActiveStatus", "ActiveOnly");
  std::unique_ptr<CQbObjectList> items(qb->QueryItemInventory(&filter));
  ASSERT_NE(nullptr, items);
  ASSERT_EQ(1200, items->GetSize());
  // The first and last names show that the pages were joined in order: item 1199 comes from the
  // third page.
  EXPECT_STREQ("Part 0000", items->GetAt(0)->GetString("Name"));
  EXPECT_STREQ("Part 1199", items->GetAt(1199)->GetString("Name"));
  EXPECT_EQ(0, qb->GetStatusCode());
  // The paging elements go into the requests only. The caller's filter keeps its single field and
  // can be used again.
  EXPECT_STREQ("ActiveOnly", filter.GetString("ActiveStatus"));
  EXPECT_EQ(1, filter.GetSize());
  qb.reset();

  const std::string text = log();
  // The trailing space limits the count to start tags with attributes; end tags and the replies'
  // ItemInventoryQueryRs do not match.
  EXPECT_EQ(3, count_of(text, "<ItemInventoryQueryRq "));
  EXPECT_EQ(1, count_of(text, "<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Start\">"
                              "<MaxReturned>500</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>"));
  EXPECT_EQ(2, count_of(text, "iterator=\"Continue\" iteratorID=\"{"));
  // With 500 items a page, 1200 - 500 leaves 700 after the first reply and 700 - 500 leaves 200
  // after the second. The third reply brings those last 200.
  EXPECT_EQ(1, count_of(text, "iteratorRemainingCount=\"700\""));
  EXPECT_EQ(1, count_of(text, "iteratorRemainingCount=\"200\""));
}

TEST_F(QbConnectionStandIn, CompanyCarriesOnlyOurDataExtensions) {
  const std::string qbw =
      testcompany::make_company(env_, "books", testcompany::fixture("stock_build_and_stored_progress.xml"));
  auto qb = connect(qbw);
  qb->Open();
  std::unique_ptr<CQbObject> company(qb->QueryCompany());
  ASSERT_NE(nullptr, company);
  CQbField* start = company->FindOwnDataExt("StartDate");
  ASSERT_NE(nullptr, start);
  // GetDateTime hands over a new CTime that the caller must delete, or null when the text holds no
  // full date and time.
  std::unique_ptr<CTime> date(start->GetDateTime());
  ASSERT_NE(nullptr, date);
  EXPECT_EQ(CTime(2011, 1, 1, 0, 0, 0), *date);
  EXPECT_FALSE(company->HasField("Licence"));  // another owner's value is not returned
}

TEST_F(QbConnectionStandIn, PreferencesAndCustomerLookUp) {
  const std::string qbw =
      testcompany::make_company(env_, "books", testcompany::fixture("stock_build_and_stored_progress.xml"));
  auto qb = connect(qbw);
  qb->Open();
  std::unique_ptr<CQbObject> preferences(qb->GetPreferences());
  ASSERT_NE(nullptr, preferences);
  EXPECT_GT(preferences->GetFieldCount(), 0);

  std::unique_ptr<CQbObjectList> customers(qb->QueryCustomer(nullptr));
  ASSERT_NE(nullptr, customers);
  ASSERT_EQ(1, customers->GetSize());
  CString list_id = customers->GetAt(0)->GetString("ListID");
  ASSERT_FALSE(list_id.IsEmpty());
  std::unique_ptr<CQbObject> customer(qb->GetCustomer(list_id));
  ASSERT_NE(nullptr, customer);
  EXPECT_STREQ("Acme & Co", customer->GetString("FullName"));
  // An unknown ListID is not an exception: the look-up gives null, and the reason is left in the
  // status code.
  EXPECT_EQ(nullptr, qb->GetCustomer("80000999-1"));
  EXPECT_NE(0, qb->GetStatusCode());  // QuickBooks said why nothing came back

  // Assemblies make the same round trip as customers: the list query supplies a ListID, and the
  // single look-up must find that record again.
  std::unique_ptr<CQbObjectList> kits(qb->QueryItemInventoryAssembly(nullptr));
  ASSERT_NE(nullptr, kits);
  ASSERT_EQ(1, kits->GetSize());
  std::unique_ptr<CQbObject> kit(qb->GetItemInventoryAssembly(kits->GetAt(0)->GetString("ListID")));
  ASSERT_NE(nullptr, kit);
  EXPECT_STREQ("Kit", kit->GetString("Name"));
}
