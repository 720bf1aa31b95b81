// Data extensions, value adjustments, transaction delete and the valuation
// report against the stand-in QuickBooks on fixture companies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Tessel/tessel.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"

namespace {

// QuickBooks' books of the day for one item type of the report's filter
// ("Inventory" or "Assembly").
std::map<std::string, std::string> valuation(const std::string& qbw, const std::string& day, const std::string& type) {
  // Only "Assembly" selects the assembly items; every other type text is read as plain inventory,
  // so a misspelt type would quietly compare the wrong books. The map goes from item name to
  // "quantity value", the text that expect_position takes apart.
  return testcompany::books(qbw, day, {type == "Assembly" ? "ItemInventoryAssembly" : "ItemInventory"});
}

// "quantity value" of the stand-in's books, as numbers.
void expect_position(const std::string& position, double quantity, double value) {
  // The text is split at its first space, so "6 15.00" gives 6 and 15.00. An item missing from a
  // map arrives here as an empty string and stops at the check for the space. That check ends only
  // this helper; the calling test runs on.
  size_t space = position.find(' ');
  ASSERT_NE(std::string::npos, space) << position;
  // atof reads text that is no number as 0, so the whole position is printed on failure to show
  // what was really there.
  EXPECT_DOUBLE_EQ(quantity, atof(position.substr(0, space).c_str())) << position;
  EXPECT_DOUBLE_EQ(value, atof(position.substr(space + 1).c_str())) << position;
}

// GoogleTest builds a new fixture object for each test, so every test has its own folder, company
// file and event log, and no test sees what another has stored.
class QbRequestStandIn : public ::testing::Test {
 protected:
  // The connection gets the test's folder as its last argument, the same folder in which log()
  // looks for the event log. Tests that read the log or the books afterwards keep the connection
  // in an inner block, so that it is destroyed first.
  std::unique_ptr<CQbConnection> open(const std::string& qbw) {
    auto qb = std::make_unique<CQbConnection>(qbw.c_str(), "Quarnel", "Corvane", env_.root().c_str());
    qb->Open();
    return qb;
  }
  // Reads the log anew on each call. The first test counts three added definitions after its first
  // connection and none after its second, so it relies on the log holding the latest connection
  // only.
  std::string log() { return testenv::read_file(env_.path("qbevent.log")); }
  std::string books() {
    return testcompany::make_company(env_, "books", testcompany::fixture("stock_build_and_stored_progress.xml"));
  }

  // Connections are locals of the test bodies and so are destroyed before this member, which the
  // fixture gives up only after the body has ended.
  testenv::ScopedEnv env_;
};

}  // namespace

TEST_F(QbRequestStandIn, DefinitionsAreCreatedOnceAndFoundOnTheNextOpen) {
  const std::string qbw = books();
  const char* company_values[] = {"StartDate", "LastExecTime", "LastUpToDate"};
  {
    // Four definitions are ensured here, three on the company and one on the build. One of them
    // exists already, which leaves 4 - 1 = 3 add requests in the log.
    auto qb = open(qbw);
    for (const char* name : company_values) qb->EnsureOwnDataExtDef(name, "STR255TYPE", "Company");
    qb->EnsureOwnDataExtDef("BuildValue", "STR255TYPE", "BuildAssembly");
  }
  // StartDate was in the fixture: only the other three were added
  EXPECT_EQ(3, count_of(log(), "<DataExtDefAddRq requestID=\"8888\">"));
  {
    // A second connection knows nothing of what the first one had in memory, so whatever it finds
    // must have come from the company file.
    auto qb = open(qbw);
    for (const char* name : company_values) {
      SCOPED_TRACE(name);
      qb->EnsureOwnDataExtDef(name, "STR255TYPE", "Company");
      EXPECT_TRUE(qb->OwnDataExtDefExists(name, "STR255TYPE", "Company"));
    }
    qb->EnsureOwnDataExtDef("BuildValue", "STR255TYPE", "BuildAssembly");
    try {
      // The name and the object are those of an existing definition and only the data type
      // differs. This has to throw rather than pass as "already there", or values would later be
      // stored under the wrong type.
      qb->EnsureOwnDataExtDef("BuildValue", "INTTYPE", "BuildAssembly");
      FAIL() << "type clash not seen";
    } catch (CQbException e) {
      EXPECT_STREQ("BuildValue already exists but different with different data type", e.GetErrorMessage());
    }
  }
  // The count takes in the clashing call too: the clash must be noticed before an add request goes
  // out.
  EXPECT_EQ(0, count_of(log(), "<DataExtDefAddRq"));
}

TEST_F(QbRequestStandIn, CompanyValuesAreAddedModifiedReadBackAndReset) {
  const std::string qbw = books();
  auto qb = open(qbw);
  qb->EnsureOwnDataExtDef("LastUpToDate", "STR255TYPE", "Company");
  // Two days that differ only in the date, so that the value read back tells whether the
  // modification replaced the added one.
  CTime first(2011, 1, 4, 23, 59, 59);
  CTime second(2011, 1, 5, 23, 59, 59);
  EXPECT_TRUE(qb->AddOwnCompanyDataExtTime("LastUpToDate", &first));
  EXPECT_EQ(0, qb->GetStatusCode()) << qb->GetStatusMessage();
  EXPECT_TRUE(qb->ModOwnCompanyDataExtTime("LastUpToDate", &second));
  EXPECT_EQ(0, qb->GetStatusCode()) << qb->GetStatusMessage();

  // Query results are handed to the caller, who frees them; hence the smart pointers around the
  // company here and around the date taken from its field below.
  std::unique_ptr<CQbObject> company(qb->QueryCompany());
  ASSERT_NE(nullptr, company);
  ASSERT_NE(nullptr, company->FindOwnDataExt("LastUpToDate"));
  std::unique_ptr<CTime> stored(company->FindOwnDataExt("LastUpToDate")->GetDateTime());
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(second, *stored);
  // The stored text carries a zone suffix, so this line also needs the test environment to run in
  // a zone with a standard offset of zero.
  EXPECT_STREQ("2011-01-05T23:59:59+00:00", company->GetString("LastUpToDate"));

  // the removal tool's reset: no date-time stores "0", which reads as no date
  EXPECT_TRUE(qb->ModOwnCompanyDataExtTime("LastUpToDate", nullptr));
  EXPECT_TRUE(qb->ModOwnCompanyDataExtTime("StartDate", nullptr));
  // The object queried before the reset still holds the old values; only a new query shows what
  // the company file now contains.
  company.reset(qb->QueryCompany());
  ASSERT_NE(nullptr, company);
  EXPECT_STREQ("0", company->GetString("LastUpToDate"));
  EXPECT_EQ(nullptr, std::unique_ptr<CTime>(company->FindOwnDataExt("StartDate")->GetDate()).get());
}

TEST_F(QbRequestStandIn, BuildValueIsStoredOnTheBuildAndReadBackWithTheOwnersQuery) {
  const std::string qbw = books();
  auto qb = open(qbw);
  qb->EnsureOwnDataExtDef("BuildValue", "STR255TYPE", "BuildAssembly");
  std::unique_ptr<CQbObjectList> builds(qb->QueryBuildAssembly(nullptr));
  ASSERT_NE(nullptr, builds);
  ASSERT_EQ(1, builds->GetSize());
  CString txn_id = builds->GetAt(0)->GetString("TxnID");
  qb->AddTxnDataExt("BuildAssembly", txn_id, nullptr, "BuildValue", "10.00");
  EXPECT_EQ(0, qb->GetStatusCode()) << qb->GetStatusMessage();

  // QuickBooks returns data extensions only when the query names their owner. Without this filter
  // the build would come back without its BuildValue and the search below would find nothing.
  CQbFieldList filter;
  filter.Add("OwnerID", QB_OWNER_ID);
  builds.reset(qb->QueryBuildAssembly(&filter));
  ASSERT_NE(nullptr, builds);
  ASSERT_EQ(1, builds->GetSize());
  CQbField* value = builds->GetAt(0)->FindOwnDataExt("BuildValue");
  ASSERT_NE(nullptr, value);
  EXPECT_STREQ("10.00", value->GetValue());
}

TEST_F(QbRequestStandIn, ValueAdjustmentsArePostedInChunksAndDeletedAgain) {
  // 200 items bought at 1.00 each on 3 January; names of 20 bytes and new
  // values of 8 bytes cut the posting into 83, 83 and 34 lines
  std::string fixture =
      "<Company><CompanyRet><CompanyName>Two Hundred Items</CompanyName></CompanyRet>"
      "<AccountRet><Name>Accounts Payable</Name><AccountType>AccountsPayable</AccountType></AccountRet>"
      "<AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>"
      "<AccountRet><Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType></AccountRet>"
      "<AccountRet><Name>Sales</Name><AccountType>Income</AccountType></AccountRet>"
      "<VendorRet><Name>Supply House</Name></VendorRet>\n";
  std::string bill = "<BillRet><VendorRef><FullName>Supply House</FullName></VendorRef><TxnDate>2011-01-03</TxnDate>";
  CStringArray items, values;
  // The widths are fixed so that every line has the same size and the cuts can be foretold. Item
  // 117, for example, is "Stock item 000000117" with the new value 2 + 117, written "00119.00".
  for (int i = 0; i < 200; ++i) {
    CString name, value;
    name.Format("Stock item %09d", i);  // 20 bytes
    value.Format("%08.2f", 2.0 + i);    // 8 bytes: "00002.00"
    items.Add(name);
    values.Add(value);
    fixture += std::string("<ItemInventoryRet><Name>") + (const char*)name +
               "</Name><IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
               "<COGSAccountRef><FullName>Cost of Goods Sold</FullName></COGSAccountRef>"
               "<AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef></ItemInventoryRet>\n";
    // The bill grows in step with the items, one line for each, and is appended once all of them
    // are in the fixture. Each item so starts with quantity 1 and value 1.00.
    bill += std::string("<ItemLineRet><ItemRef><FullName>") + (const char*)name +
            "</FullName></ItemRef><Quantity>1</Quantity><Cost>1.00</Cost><Amount>1.00</Amount></ItemLineRet>";
  }
  fixture += bill + "</BillRet></Company>\n";
  const std::string qbw = testcompany::make_company(env_, "many", fixture);

  std::vector<std::string> txn_ids;
  {
    auto qb = open(qbw);
    CTime day(2011, 1, 5, 23, 59, 59);
    qb->AddMacroPair("TxnID", "FIFO");
    EXPECT_TRUE(qb->AddValueAdjustments(day, "Cost of Goods Sold", nullptr, nullptr, "FIFO valuation", items, values));
    // The pairs belong to the posting alone and are cleared before the queries and deletions that
    // use the same connection.
    qb->ClearMacroPairs();

    CQbFieldList filter;
    // The nested list is passed to the filter by pointer and is not deleted here.
    CQbFieldList* range = new CQbFieldList;
    range->Add("FromTxnDate", "2011-01-05");
    range->Add("ToTxnDate", "2011-01-05");
    filter.Add("TxnDateRangeFilter", range);
    // QuickBooks leaves the lines out of a transaction query unless asked for them; without this
    // the counts below would be 0.
    filter.Add("IncludeLineItems", "true");
    std::unique_ptr<CQbObjectList> adjustments(qb->QueryInventoryAdjustment(&filter));
    ASSERT_NE(nullptr, adjustments);
    ASSERT_EQ(3, adjustments->GetSize());
    // 83 + 83 + 34 = 200, so no line is lost or posted twice at a cut.
    const int lines[] = {83, 83, 34};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      CQbObject* adjustment = adjustments->GetAt(i);
      EXPECT_STREQ("FIFO valuation", adjustment->GetString("Memo"));
      EXPECT_STREQ("2011-01-05", adjustment->GetString("TxnDate"));
      std::unique_ptr<CPtrArray> found(adjustment->FindFields("InventoryAdjustmentLineRet"));
      EXPECT_EQ(lines[i], found->GetSize());
      txn_ids.push_back((const char*)adjustment->GetString("TxnID"));
    }

    // QuickBooks' valuation of that day and of the next shows the new values
    for (const char* date : {"2011-01-05", "2011-01-06"}) {
      SCOPED_TRACE(date);
      std::unique_ptr<CTime> when(ParseQbDate(date));
      std::unique_ptr<CQbReport> report(qb->QueryInventoryValuationSummary(when.get(), "Inventory"));
      ASSERT_NE(nullptr, report);
      ASSERT_EQ(200, report->GetRowCount());
      std::unique_ptr<CStringArray> value_column(report->GetColumnByType("ValueOnHand"));
      // The first row, the last and one between them stand for all 200.
      for (int row : {0, 117, 199}) {
        SCOPED_TRACE(row);
        // The item is looked up by the name in the row, so the test does not depend on the order
        // of the report. With no match the index stays -1 and the check stops the test before it
        // reaches into the array.
        int item = -1;
        for (int i = 0; i < items.GetSize(); ++i)
          if (items.GetAt(i) == report->GetRowValue(row)) item = i;
        ASSERT_GE(item, 0);
        // Compared as numbers, because the posted text is padded with zeros, such as "00119.00".
        EXPECT_FLOAT_EQ(atof(values.GetAt(item)), atof(value_column->GetAt(row)));
      }
    }

    // deleting the three adjustments restores the bought values
    for (const std::string& txn_id : txn_ids)
      EXPECT_TRUE(qb->DeleteTxn(txn_id.c_str(), "InventoryAdjustment")) << qb->GetStatusMessage();
    EXPECT_FALSE(qb->DeleteTxn(txn_ids[0].c_str(), "InventoryAdjustment"));  // gone already
  }
  // The macros are numbered from 0 by chunk, so three chunks end at 2; each number may be defined
  // only once.
  EXPECT_EQ(1, count_of(log(), "defMacro=\"TxnID:0\""));
  EXPECT_EQ(1, count_of(log(), "defMacro=\"TxnID:2\""));
  auto after = valuation(qbw, "2011-01-06", "Inventory");
  ASSERT_EQ(200u, after.size());
  // Item 117 is back at its purchase value of 1.00 from the 119.00 that the adjustment had given
  // it.
  expect_position(after["Stock item 000000117"], 1, 1.00);
}

TEST_F(QbRequestStandIn, ValuationReportMatchesTheStandInsValuation) {
  const std::string qbw = books();
  struct {
    const char* type;
    const char* day;
  } const cases[] = {
      {"Inventory", "2011-01-05"},
      {"Assembly", "2011-01-05"},
      {"Inventory", "2011-01-03"},
  };
  struct Row {
    std::string quantity, value;
  };
  // Filled in the order of the cases, so that reports[i] belongs to cases[i] in the comparison
  // below. The cells are copied into strings because each report is freed at the end of its round.
  std::vector<std::map<std::string, Row>> reports;
  {
    auto qb = open(qbw);
    for (const auto& c : cases) {
      std::unique_ptr<CTime> day(ParseQbDate(c.day));
      std::unique_ptr<CQbReport> report(qb->QueryInventoryValuationSummary(day.get(), c.type));
      ASSERT_NE(nullptr, report);
      EXPECT_EQ(0, qb->GetStatusCode()) << qb->GetStatusMessage();
      // A missing column has a negative index. Both columns are checked before they are fetched
      // and read by row number.
      ASSERT_GE(report->GetColumnIndex("QuantityOnHand"), 0);
      ASSERT_GE(report->GetColumnIndex("ValueOnHand"), 0);
      std::unique_ptr<CStringArray> quantities(report->GetColumnByType("QuantityOnHand"));
      std::unique_ptr<CStringArray> values(report->GetColumnByType("ValueOnHand"));
      std::map<std::string, Row> rows;
      for (int r = 0; r < report->GetRowCount(); ++r)
        rows[(const char*)report->GetRowValue(r)] = {(const char*)quantities->GetAt(r), (const char*)values->GetAt(r)};
      reports.push_back(rows);
    }
  }
  for (size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].type) + " " + cases[i].day);
    auto expected = valuation(qbw, cases[i].day, cases[i].type);
    // With empty books the loop below would compare nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE(expected.empty());
    // Equal sizes, together with each expected item being found in the report, mean that the
    // report has no extra items either.
    ASSERT_EQ(expected.size(), reports[i].size());
    for (const auto& [item, position] : expected) {
      SCOPED_TRACE(item);
      // Checked before the access by key, which would otherwise insert a blank row and hide that
      // the item is missing.
      ASSERT_EQ(1u, reports[i].count(item));
      const Row& row = reports[i][item];
      expect_position(position, atof(row.quantity.c_str()), atof(row.value.c_str()));
    }
  }
  // by hand: Widget 10 at 2.50, 4 into the kit; Gadget 4 at 5.00, 1 sold; Kit 2 from 4 widgets
  auto inventory = valuation(qbw, "2011-01-05", "Inventory");
  // (10 - 4) * 2.50 = 15.00 for the widgets, (4 - 1) * 5.00 = 15.00 for the gadgets, and 4 * 2.50
  // = 10.00 for the two kits. These fixed figures catch an error that the report and the books
  // might share.
  expect_position(inventory["Widget"], 6, 15.00);
  expect_position(inventory["Gadget"], 3, 15.00);
  expect_position(valuation(qbw, "2011-01-05", "Assembly")["Kit"], 2, 10.00);
}
