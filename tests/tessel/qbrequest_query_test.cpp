// Queries against a scripted transport: paging with iterators, the status
// rules of each query, and the single-record look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"

using scripted::envelope;
using scripted::reply;

namespace {

// The ID given out by the item_page replies; a continuing request must send it back unchanged.
const char kIterator[] = "{0c6f1b2e-5a4d-4e21-9f4a-2b7d1c9e8a11}";

// `count` item records named Item<first>... in one page reply.
std::string item_page(int first, int count, int remaining, const char* status = "0", const char* severity = "Info") {
  // Names run on from first, so a test can number its pages as one sequence: first 500 and count
  // 50 give Item500 to Item549. A gap, a repeat or a wrong order in the joined list then shows in
  // the names.
  std::string records;
  for (int i = first; i < first + count; ++i)
    records += "<ItemInventoryRet>\n<Name>Item" + std::to_string(i) + "</Name>\n</ItemInventoryRet>\n";
  return reply("ItemInventoryQueryRs",
               std::string("statusCode=\"") + status + "\" statusSeverity=\"" + severity +
                   "\" statusMessage=\"page\" " + "iteratorRemainingCount=\"" + std::to_string(remaining) +
                   "\" iteratorID=\"" + kIterator + "\"",
               records);
}

class QbQueryTest : public scripted::TransportTest {};

}  // namespace

// Pages of 500, 500 and 200 records are joined into one list of 1200. The remaining counts 700,
// 200 and 0 drive the paging: another request follows while the count is above 0.
TEST_F(QbQueryTest, PagedQuerySendsStartThenContinueWithTheFirstIteratorID) {
  qb_.answer(item_page(0, 500, 700));
  // a later reply naming another iterator must not change what we send
  std::string second = item_page(500, 500, 200);
  second.replace(second.find(kIterator), strlen(kIterator), "{other}");
  qb_.answer(second);
  qb_.answer(item_page(1000, 200, 0));

  CQbFieldList filter;
  filter.Add("ActiveStatus", "ActiveOnly");
  filter.AddRef("ItemFilter", "Name", "A&B");
  // Paging puts MaxReturned into the request; this snapshot shows that the caller's filter is not
  // altered by it and can be used again.
  const CString before = filter.ToXml();

  CQbObjectList* items = qb_.QueryItemInventory(&filter);
  ASSERT_NE(nullptr, items);
  ASSERT_EQ(1200, items->GetSize());
  // Both ends of the list and both sides of the first page border, where a joining mistake would
  // show.
  for (int i : {0, 499, 500, 1199}) {
    SCOPED_TRACE(i);
    EXPECT_EQ("Item" + std::to_string(i), std::string(items->GetAt(i)->GetString("Name")));
    EXPECT_STREQ("ItemInventory", items->GetAt(i)->GetType());
  }
  delete items;

  // MaxReturned stands ahead of the filter's own fields, and the continuing requests repeat both,
  // not just the iterator ID.
  const std::string fields = "<MaxReturned>500</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>"
                             "<ItemFilter><Name>A&amp;B</Name></ItemFilter></ItemInventoryQueryRq>";
  const std::string cont = std::string("<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Continue\" iteratorID=\"") +
                           kIterator + "\">" + fields;
  ASSERT_EQ(3u, qb_.requests().size());
  EXPECT_EQ(envelope("<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Start\">" + fields), qb_.requests()[0]);
  EXPECT_EQ(envelope(cont), qb_.requests()[1]);
  EXPECT_EQ(envelope(cont), qb_.requests()[2]);
  EXPECT_STREQ(before, filter.ToXml());
  EXPECT_EQ(0, qb_.GetStatusCode());
}

// Each case has one answer queued and must make exactly one request. The caller gets a list to
// delete even when nothing matched, so an empty result needs no null check of its own.
TEST_F(QbQueryTest, PagingStopsOnStatusOrRemainingCount) {
  struct {
    const char* what;
    std::string first_reply;
    int records;
  } const cases[] = {
      // nothing matched: one request, an empty list rather than null
      {"no match", reply("ItemInventoryQueryRs", "statusCode=\"1\" statusMessage=\"no match\""), 0},
      // no iteratorRemainingCount reads as 0: the page is the last
      {"no remaining count",
       reply("ItemInventoryQueryRs", scripted::kOk, "<ItemInventoryRet><Name>A</Name></ItemInventoryRet>"), 1},
      // a warning on the last page: its records are kept
      {"warning on the last page", item_page(0, 2, 0, "530", "Warn"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(c.first_reply);
    CQbObjectList* items = qb.QueryItemInventory(nullptr);
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(c.records, items->GetSize());
    EXPECT_EQ(1u, qb.requests().size());
    delete items;
  }
}

// A warning page (QuickBooks' 500-999 range) is processed and holds its
// records; the records QuickBooks still counts after it belong to the list
// too, or a run would value a short list as if it were whole.
TEST_F(QbQueryTest, WarningPageGoesOnWhileRecordsRemain) {
  // The remaining count, not the warning, decides whether another page is asked for. The
  // middle-page case joins 500, 500 and 100 records to 1100, and its status ends as 0 because the
  // last page replaces the 500 of the page before. In the last case both pages warn, so 530 is
  // what remains after 501 records.
  struct {
    const char* what;
    std::vector<std::string> replies;
    int records;
    int status;
  } const cases[] = {
      {"first page", {item_page(0, 500, 50, "530", "Warn"), item_page(500, 50, 0)}, 550, 0},
      {"middle page",
       {item_page(0, 500, 600), item_page(500, 500, 100, "500", "Warn"), item_page(1000, 100, 0)},
       1100,
       0},
      {"every page", {item_page(0, 500, 1, "530", "Warn"), item_page(500, 1, 0, "530", "Warn")}, 501, 530},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    for (const std::string& r : c.replies) qb.answer(r);
    CQbObjectList* items = qb.QueryItemInventory(nullptr);
    ASSERT_NE(nullptr, items);
    ASSERT_EQ(c.records, items->GetSize());
    // Comparing each name, and not just the count, catches a page taken twice or out of order.
    for (int i = 0; i < c.records; ++i)
      ASSERT_EQ("Item" + std::to_string(i), std::string(items->GetAt(i)->GetString("Name")));
    delete items;
    EXPECT_EQ(c.replies.size(), qb.requests().size());
    for (size_t i = 1; i < qb.requests().size(); ++i)
      EXPECT_NE(std::string::npos, qb.requests()[i].find("iterator=\"Continue\""));
    // the last page's status stays readable
    EXPECT_EQ(c.status, qb.GetStatusCode());
  }
}

// The second reply has code 3391 but keeps the default severity Info, so it does not throw; a
// refusal with severity Error does, as the next test shows. The caller gets 500 + 1 records and
// must read the status to learn that the last page failed.
TEST_F(QbQueryTest, FailingLaterPageKeepsTheEarlierRecords) {
  qb_.answer(item_page(0, 500, 3));
  qb_.answer(item_page(500, 1, 0, "3391"));
  CQbObjectList* items = qb_.QueryItemInventory(nullptr);
  ASSERT_NE(nullptr, items);
  // the failing reply's own record is collected too
  EXPECT_EQ(501, items->GetSize());
  EXPECT_EQ(3391, qb_.GetStatusCode());
  EXPECT_STREQ("page", qb_.GetStatusMessage());
  delete items;
}

// A page QuickBooks refused (a record in use, a closed period) must not end
// the list short as if it were complete: it raises with QuickBooks' code and
// message, and the refusing reply stays readable.
TEST_F(QbQueryTest, PageRefusedWithAnErrorThrowsQuickBooksStatus) {
  const std::string refused =
      "statusCode=\"3170\" statusSeverity=\"Error\" statusMessage=\"The list is in use by &quot;Ann&quot;.\"";
  // The flag paged picks between QueryItemInventory and QueryAccount, so both ways of querying are
  // held to the same rule. The account reply also carries a record, which must not turn the
  // refusal into a result.
  struct {
    const char* what;
    std::vector<std::string> replies;
    bool paged;
  } const cases[] = {
      {"first page", {reply("ItemInventoryQueryRs", refused)}, true},
      // the records of the pages before are not handed out as the list
      {"later page", {item_page(0, 500, 3), reply("ItemInventoryQueryRs", refused)}, true},
      // a query of one page: accounts, classes, definitions
      {"unpaged", {reply("AccountQueryRs", refused, "<AccountRet><Name>Cash</Name></AccountRet>")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    for (const std::string& r : c.replies) qb.answer(r);
    try {
      // When the query throws, no list reaches the caller and there is nothing to delete. The
      // delete serves the run in which the expected exception does not come.
      CQbObjectList* list = c.paged ? qb.QueryItemInventory(nullptr) : qb.QueryAccount(nullptr);
      delete list;
      FAIL() << "no exception";
    } catch (CQbException e) {
      EXPECT_STREQ("The list is in use by \"Ann\".", e.GetErrorMessage());
      EXPECT_EQ(3170, e.GetStatusCode());
    }
    EXPECT_EQ(c.replies.size(), qb.requests().size());
    EXPECT_EQ(3170, qb.GetStatusCode());
  }
}

// The first page succeeds with 10 records still to come, but the failure on the second throws and
// the 500 records are not handed out. The status becomes -1 instead of staying at the first page's
// 0, so the earlier success cannot be taken for the outcome of the query.
TEST_F(QbQueryTest, TransportFailureOnAPageThrows) {
  qb_.answer(item_page(0, 500, 10));
  qb_.fail("Error = 80040402, Unexpected error.\n");
  EXPECT_THROW(qb_.QueryItemInventory(nullptr), CQbException);
  EXPECT_EQ(-1, qb_.GetStatusCode());
}

// An unpaged query sends neither an iterator nor MaxReturned. Code 500 without severity Error does
// not keep its records from being returned, in contrast to the refused account query above.
TEST_F(QbQueryTest, UnpagedQuerySendsTheFilterAsItStandsAndIgnoresStatus) {
  qb_.answer(reply("AccountQueryRs", "statusCode=\"500\" statusMessage=\"some not found\"",
                   "<AccountRet><Name>Cash</Name><AccountRet><Name>inner</Name></AccountRet></AccountRet>\n"
                   "<AccountRet><Name>Bank</Name></AccountRet>"));
  CQbFieldList filter;
  filter.Add("AccountType", "Bank");
  CQbObjectList* accounts = qb_.QueryAccount(&filter);
  ASSERT_NE(nullptr, accounts);
  // a record nested in a match is not collected on its own
  ASSERT_EQ(2, accounts->GetSize());
  // The reply holds three AccountRet elements, one of them inside Cash. If the inner one were
  // collected as well, Bank would not be the second record.
  EXPECT_STREQ("Cash", accounts->GetAt(0)->GetString("Name"));
  EXPECT_STREQ("Bank", accounts->GetAt(1)->GetString("Name"));
  EXPECT_STREQ("Account", accounts->GetAt(1)->GetType());
  delete accounts;
  ASSERT_EQ(1u, qb_.requests().size());
  EXPECT_EQ(envelope("<AccountQueryRq requestID=\"1688\"><AccountType>Bank</AccountType></AccountQueryRq>"),
            qb_.requests()[0]);
}

// One check runs over a table of member pointers: the type must name the request, select the
// records in the reply and be set on them. A new query member needs a row here with the right
// paging flag, since the flag decides the expected request text.
TEST_F(QbQueryTest, EveryFamilyMemberNamesItsRequestAndPagesAsItShould) {
  typedef CQbObjectList* (CQbRequestBase::*Member)(CQbFieldList*);
  struct {
    Member member;
    const char* type;
    bool paged;
  } const cases[] = {
      {&CQbRequestBase::QueryItemInventory, "ItemInventory", true},
      {&CQbRequestBase::QueryItemInventoryAssembly, "ItemInventoryAssembly", true},
      {&CQbRequestBase::QueryItemNonInventory, "ItemNonInventory", true},
      {&CQbRequestBase::QueryItemService, "ItemService", true},
      {&CQbRequestBase::QueryItemOtherCharge, "ItemOtherCharge", true},
      {&CQbRequestBase::QuerySalesReceipt, "SalesReceipt", true},
      {&CQbRequestBase::QueryVendor, "Vendor", true},
      {&CQbRequestBase::QueryDepartment, "Department", true},
      {&CQbRequestBase::QueryDataExtDef, "DataExtDef", false},
      {&CQbRequestBase::QueryCustomer, "Customer", false},
      {&CQbRequestBase::QuerySalesOrder, "SalesOrder", false},
      {&CQbRequestBase::QueryItemReceipt, "ItemReceipt", true},
      {&CQbRequestBase::QueryBill, "Bill", true},
      {&CQbRequestBase::QueryInvoice, "Invoice", true},
      {&CQbRequestBase::QueryBuildAssembly, "BuildAssembly", true},
      {&CQbRequestBase::QueryInventoryAdjustment, "InventoryAdjustment", true},
      {&CQbRequestBase::QueryAccount, "Account", false},
      {&CQbRequestBase::QueryCreditMemo, "CreditMemo", true},
      {&CQbRequestBase::QueryVendorCredit, "VendorCredit", true},
      {&CQbRequestBase::QueryUnitOfMeasureSet, "UnitOfMeasureSet", false},
      {&CQbRequestBase::QueryClass, "Class", false},
      {&CQbRequestBase::QueryCheck, "Check", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    scripted::Transport qb(env_.root().c_str());
    const std::string type = c.type;
    // The reply has no iteratorRemainingCount, so a paged query stops after it and one answer is
    // enough for both kinds.
    qb.answer(reply(type + "QueryRs", scripted::kOk, "<" + type + "Ret><Name>x</Name></" + type + "Ret>"));
    CQbObjectList* records = (qb.*c.member)(nullptr);
    ASSERT_NE(nullptr, records);
    ASSERT_EQ(1, records->GetSize());
    EXPECT_EQ(type, std::string(records->GetAt(0)->GetType()));
    delete records;
    // Vendor, for example, must ask for an iterator and 500 records at a time, while Customer
    // sends an element with nothing inside it.
    const std::string start = c.paged ? " iterator=\"Start\"><MaxReturned>500</MaxReturned>" : ">";
    EXPECT_EQ(envelope("<" + type + "QueryRq requestID=\"1688\"" + start + "</" + type + "QueryRq>"),
              qb.requests().at(0));
  }
}

// The first reply does carry a CompanyRet, but its code is 1, so the result is null. That leaves a
// caller three outcomes: null for a code other than 0, the first company record of the reply, or
// an empty record when status 0 brings none.
TEST_F(QbQueryTest, CompanyQueryNamesOurOwnerAndNeedsStatusZero) {
  qb_.answer(reply("CompanyQueryRs", "statusCode=\"1\" statusMessage=\"x\"",
                   "<CompanyRet><CompanyName>Nope</CompanyName></CompanyRet>"));
  EXPECT_EQ(nullptr, qb_.QueryCompany());
  EXPECT_EQ(envelope("<CompanyQueryRq requestID=\"1688\"><OwnerID>{04C1726A-9530-49E2-927F-91F5477CE3D0}</OwnerID>"
                     "</CompanyQueryRq>"),
            qb_.requests().at(0));

  qb_.answer(reply("CompanyQueryRs", scripted::kOk,
                   "<CompanyRet>\n<CompanyName>Sample Co</CompanyName>\n<DataExtRet>\n"
                   "<OwnerID>{04C1726A-9530-49E2-927F-91F5477CE3D0}</OwnerID>\n<DataExtName>StartDate</DataExtName>\n"
                   "<DataExtType>STR255TYPE</DataExtType>\n<DataExtValue>2011-01-01T00:00:00-05:00</DataExtValue>\n"
                   "</DataExtRet>\n</CompanyRet>\n<CompanyRet><CompanyName>Second</CompanyName></CompanyRet>"));
  CQbObject* company = qb_.QueryCompany();
  ASSERT_NE(nullptr, company);
  EXPECT_STREQ("Sample Co", company->GetString("CompanyName"));
  // StartDate is not an element of the record. It is the DataExtName inside a DataExtRet, and
  // GetString finds the matching DataExtValue by that name, as if it were a plain field.
  EXPECT_STREQ("2011-01-01T00:00:00-05:00", company->GetString("StartDate"));
  EXPECT_NE(nullptr, company->FindOwnDataExt("StartDate"));
  delete company;

  // status 0 without a company record: an empty record
  qb_.answer(reply("CompanyQueryRs", scripted::kOk));
  company = qb_.QueryCompany();
  ASSERT_NE(nullptr, company);
  // A result that is not null does not prove that a company was found; the caller has to look for
  // the fields it needs.
  EXPECT_EQ(0, company->GetFieldCount());
  delete company;
}

// The first reply gives null because it has no PreferencesRet, not because of its code 1: the
// second has code 9 and still yields its record. This differs from QueryCompany, where the code
// decides.
TEST_F(QbQueryTest, PreferencesNeedOnlyTheRecord) {
  qb_.answer(reply("PreferencesQueryRs", "statusCode=\"1\" statusMessage=\"x\""));
  EXPECT_EQ(nullptr, qb_.GetPreferences());
  EXPECT_EQ(envelope("<PreferencesQueryRq requestID=\"1688\"></PreferencesQueryRq>"), qb_.requests().at(0));

  // the status is not looked at
  qb_.answer(reply("PreferencesQueryRs", "statusCode=\"9\"",
                   "<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                   "</MultiCurrencyPreferences></PreferencesRet>"));
  CQbObject* preferences = qb_.GetPreferences();
  ASSERT_NE(nullptr, preferences);
  // The first name selects the group and the second the field inside it.
  EXPECT_STREQ("true", preferences->GetString("MultiCurrencyPreferences", "IsMultiCurrencyOn"));
  delete preferences;
}

// Two records match the ID, and the one that comes first in the reply is taken. The caller owns
// the result and must delete it.
TEST_F(QbQueryTest, LookUpByListIDGivesTheFirstRecordOrNull) {
  qb_.answer(reply("CustomerQueryRs", scripted::kOk,
                   "<CustomerRet><ListID>80000001-1</ListID><Name>Acme</Name></CustomerRet>"
                   "<CustomerRet><ListID>80000001-1</ListID><Name>Twice</Name></CustomerRet>"));
  CQbObject* customer = qb_.GetCustomer("80000001-1");
  ASSERT_NE(nullptr, customer);
  EXPECT_STREQ("Acme", customer->GetString("Name"));
  EXPECT_STREQ("Customer", customer->GetType());
  delete customer;
  EXPECT_EQ(envelope("<CustomerQueryRq requestID=\"1688\"><ListID>80000001-1</ListID></CustomerQueryRq>"),
            qb_.requests().at(0));

  // A look-up that finds nothing is answered with a code and no record. It ends in null and not in
  // an exception, so the result has to be tested before a field is read.
  qb_.answer(reply("ItemInventoryAssemblyQueryRs", "statusCode=\"500\" statusMessage=\"not found\""));
  EXPECT_EQ(nullptr, qb_.GetItemInventoryAssembly("80000009-1"));
  EXPECT_EQ(envelope("<ItemInventoryAssemblyQueryRq requestID=\"1688\"><ListID>80000009-1</ListID>"
                     "</ItemInventoryAssemblyQueryRq>"),
            qb_.requests().at(1));
}
