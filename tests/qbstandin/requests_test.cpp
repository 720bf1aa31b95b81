// The stand-in's answers to request documents, checked against what
// QuickBooks answers: envelope and layout, statuses, filters and iterators.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qbstandin/error.h"
#include "qbstandin/valuation.h"
#include "tests/qbstandin/standin_test_support.h"

namespace {

using qbstandin::xml::Element;
using standintest::attr;
using standintest::TempCompany;

// Reads only what children_named yields for the given record name and keeps the reply's order, so
// comparing the result with an expected vector checks order and count as well as content.
std::vector<std::string> texts(const Element& rs, const char* ret, const char* field) {
  std::vector<std::string> out;
  for (const Element* r : rs.children_named(ret)) out.push_back(r->child_text(field));
  return out;
}

// Googletest constructs a new fixture object for each TEST_F, so each test starts with its own
// TempCompany built from the same file. Writes made by one test are not there for the next, while
// the requests inside one test share a session and see each other's effects.
class SmallCompany : public ::testing::Test {
 protected:
  TempCompany company{testcompany::fixture("standin_small_company.xml")};
};

// The host reply is what the programs negotiate the version from: every
// supported version, ascending, and only the 2.0 fields under 2.0.
TEST_F(SmallCompany, HostQueryAnswersInQuickBooksLayout) {
  // The raw text is compared because newlines and the order of attributes are lost once a reply is
  // parsed. A find result of 0 means the reply begins with exactly this text, and the HostQueryRs
  // tag in it has no requestID because the request gave none.
  const std::string text = company.send_text("<HostQueryRq></HostQueryRq>", "2.0");
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n"
                          "<HostQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">\n"
                          "<HostRet>\n<ProductName>QuickBooks Premier Edition 2014</ProductName>\n"))
      << text;
  // With a requestID in the request, the reply must carry the same one back.
  const Element rs = company.send("<HostQueryRq requestID=\"5\"></HostQueryRq>", "2.0");
  EXPECT_EQ("5", attr(rs, "requestID"));
  const Element& host = *rs.child("HostRet");
  // The versions go into a vector in reply order, so the comparison below fails on a wrong order,
  // a duplicate or an extra entry, not just on a missing one.
  std::vector<std::string> versions;
  for (const Element* v : host.children_named("SupportedQBXMLVersion")) versions.push_back(v->text);
  EXPECT_EQ((std::vector<std::string>{"2.0", "4.0", "13.0"}), versions);
  EXPECT_EQ(nullptr, host.child("Country"));  // newer than 2.0
  // Without a version argument the helper's default applies, and under it QBFileMode is present.
  // The temporary reply lives until the end of this statement, so chaining through child() is fine
  // here; a pointer kept for a later statement would dangle.
  EXPECT_NE(nullptr, company.send("<HostQueryRq></HostQueryRq>").child("HostRet")->child("QBFileMode"));
}

TEST_F(SmallCompany, StatusCodesOfFailedLookups) {
  // Each row pairs one request with the exact status it must get. Requests without a requestID are
  // mixed in, as the status must not depend on it.
  struct {
    const char* request;
    const char* code;
    const char* severity;
    const char* message;
  } const cases[] = {
      // an empty result is information, not an error
      {"<InvoiceQueryRq requestID=\"5\"><TxnDateRangeFilter><FromTxnDate>2030-01-01</FromTxnDate>"
       "</TxnDateRangeFilter></InvoiceQueryRq>",
       "1", "Info", "A query request did not find a matching object in QuickBooks"},
      // an iterator the session never started
      {"<BillQueryRq requestID=\"6\" iterator=\"Continue\" iteratorID=\"{dbd52aaa-a295-4d15-b675-fafa0f49fcf8}\">"
       "<MaxReturned>500</MaxReturned></BillQueryRq>",
       "3391", "Error", "The iteratorID \"{dbd52aaa-a295-4d15-b675-fafa0f49fcf8}\" is not valid."},
      // deleting what is not there
      {"<TxnDelRq requestID=\"4\"><TxnDelType>InventoryAdjustment</TxnDelType><TxnID>2F-1294200000</TxnID></TxnDelRq>",
       "3120", "Error", "Object \"2F-1294200000\" specified in the request cannot be found."},
      // an id list naming an unknown record
      {"<ItemInventoryQueryRq><ListID>80000999-1</ListID></ItemInventoryQueryRq>", "500", "Warn",
       "The query request has not been fully completed. There was a required element (\"80000999-1\") "
       "that could not be found in QuickBooks."},
      // a reversed date range
      {"<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2024-01-07</FromTxnDate><ToTxnDate>2024-01-05</ToTxnDate>"
       "</TxnDateRangeFilter></InvoiceQueryRq>",
       "3030", "Error", "Invalid date range: From date is greater than To date."},
  };
  // The rows run one after another in the same session, so a failed lookup must leave the session
  // able to answer the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Element rs = company.send(c.request);
    EXPECT_EQ(c.code, attr(rs, "statusCode"));
    EXPECT_EQ(c.severity, attr(rs, "statusSeverity"));
    EXPECT_EQ(c.message, attr(rs, "statusMessage"));
    // None of these statuses comes with records. That includes the Warn row: its only id is
    // unknown, so there is nothing to return next to the warning.
    EXPECT_TRUE(rs.children.empty());
  }
}

TEST_F(SmallCompany, LinesComeBackOnlyWhenAskedFor) {
  struct {
    const char* request;
    const char* ret;
    const char* line;
    // Whether the returned records must carry the line element named in the row; false means it
    // has to be absent, not merely empty.
    bool lines;
  } const cases[] = {
      {"<InvoiceQueryRq></InvoiceQueryRq>", "InvoiceRet", "InvoiceLineRet", false},
      {"<InvoiceQueryRq><IncludeLineItems>false</IncludeLineItems></InvoiceQueryRq>", "InvoiceRet", "InvoiceLineRet",
       false},
      {"<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>", "InvoiceRet", "InvoiceLineRet",
       true},
      {"<BillQueryRq><IncludeLineItems>true</IncludeLineItems></BillQueryRq>", "BillRet", "ItemLineRet", true},
      // builds answer to their own switch only
      {"<BuildAssemblyQueryRq></BuildAssemblyQueryRq>", "BuildAssemblyRet", "ComponentItemLineRet", false},
      {"<BuildAssemblyQueryRq><IncludeComponentLineItems>true</IncludeComponentLineItems></BuildAssemblyQueryRq>",
       "BuildAssemblyRet", "ComponentItemLineRet", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Element rs = company.send(c.request);
    // An empty result answers with status 1, so insisting on 0 keeps the loop below from passing
    // without having looked at a record.
    ASSERT_EQ("0", attr(rs, "statusCode"));
    for (const Element* ret : rs.children_named(c.ret)) {
      EXPECT_EQ(c.lines, ret->child(c.line) != nullptr);
      // The header of a transaction is returned whether or not its lines were asked for.
      EXPECT_NE(nullptr, ret->child("TxnID"));
    }
  }
  // The table only proves that lines are there. This looks inside one: it has an id of its own,
  // and it names its item by the full name, parent and child joined by a colon.
  const Element rs = company.send("<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
  const Element& line = *rs.children[0].child("InvoiceLineRet");
  EXPECT_FALSE(line.child_text("TxnLineID").empty());
  EXPECT_EQ("Hardware:Bolt", line.child("ItemRef")->child_text("FullName"));
}

TEST_F(SmallCompany, DateRangesIncludeBothEnds) {
  struct {
    const char* range;
    // Expected RefNumbers in reply order. The rows together fix the dates: 1001 falls on
    // 2024-01-05 and 1002 on 2024-01-06, since the range from the 6th to the 6th returns 1002
    // alone, and 1003 comes later, as only the range without an end reaches it.
    std::vector<std::string> refs;
  } const cases[] = {
      {"<FromTxnDate>2024-01-05</FromTxnDate><ToTxnDate>2024-01-06</ToTxnDate>", {"1001", "1002"}},
      {"<FromTxnDate>2024-01-06</FromTxnDate><ToTxnDate>2024-01-06</ToTxnDate>", {"1002"}},
      {"<FromTxnDate>2024-01-06</FromTxnDate>", {"1002", "1003"}},  // open end; pending ones are listed too
      {"<ToTxnDate>2024-01-05</ToTxnDate>", {"1001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // The std::string at the front makes the rest of the expression string concatenation; adding
    // the bare character pointers would not compile.
    const Element rs = company.send(std::string("<InvoiceQueryRq><TxnDateRangeFilter>") + c.range +
                                    "</TxnDateRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(c.refs, texts(rs, "InvoiceRet", "RefNumber"));
  }
}

TEST_F(SmallCompany, ListQueriesReturnActiveRecordsUnlessAsked) {
  struct {
    // Markup placed directly inside ItemInventoryQueryRq; the empty string sends the request with
    // no filter and so exercises the default.
    const char* filter;
    std::vector<std::string> names;
  } const cases[] = {
      {"", {"Hardware", "Hardware:Bolt"}},  // ActiveOnly is the default
      {"<ActiveStatus>ActiveOnly</ActiveStatus>", {"Hardware", "Hardware:Bolt"}},
      {"<ActiveStatus>InactiveOnly</ActiveStatus>", {"Discontinued Nut"}},
      {"<ActiveStatus>All</ActiveStatus>", {"Hardware", "Hardware:Bolt", "Discontinued Nut"}},
      {"<FullName>Discontinued Nut</FullName>", {"Discontinued Nut"}},  // a lookup ignores the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const Element rs = company.send(std::string("<ItemInventoryQueryRq>") + c.filter + "</ItemInventoryQueryRq>");
    // FullName is compared, so a child item appears with its parent, as in Hardware:Bolt. The
    // order matters too: with All, the inactive record comes after the two active ones.
    EXPECT_EQ(c.names, texts(rs, "ItemInventoryRet", "FullName"));
  }
  // Repeated AccountType elements widen the query: a record matches if its type is one of them.
  // The reply does not follow the order of the filter, as CostOfGoodsSold is asked for before
  // OtherCurrentAsset and yet Inventory Asset comes first. The default of active records still
  // applies next to a type filter.
  const Element accounts =
      company.send("<AccountQueryRq><AccountType>Bank</AccountType><AccountType>CostOfGoodsSold</AccountType>"
                   "<AccountType>OtherCurrentAsset</AccountType></AccountQueryRq>");
  EXPECT_EQ((std::vector<std::string>{"Inventory Asset", "Cost of Goods Sold"}),
            texts(accounts, "AccountRet", "FullName"));  // the bank account is inactive
}

TEST_F(SmallCompany, CompanyRecordCarriesOnlyTheNamedOwnersExtensions) {
  // Without an OwnerID the company record itself is returned, but with no extension at all, so a
  // caller has to name the owner whose values it wants.
  const Element none = company.send("<CompanyQueryRq></CompanyQueryRq>");
  ASSERT_EQ("0", attr(none, "statusCode"));
  EXPECT_EQ(nullptr, none.child("CompanyRet")->child("DataExtRet"));
  // Asked in lower case, answered in upper case.
  const Element rs =
      company.send("<CompanyQueryRq><OwnerID>{04c1726a-9530-49e2-927f-91f5477ce3d0}</OwnerID></CompanyQueryRq>");
  // This reference, and the pointers collected in exts below, point into rs, so rs has to stay
  // alive as a named variable while they are used.
  const Element& ret = *rs.child("CompanyRet");
  EXPECT_EQ("Small Co", ret.child_text("CompanyName"));
  const std::vector<const Element*> exts = ret.children_named("DataExtRet");
  // This is an assertion that ends the test, because the checks below index exts[0].
  ASSERT_EQ(1u, exts.size());
  EXPECT_EQ("{04C1726A-9530-49E2-927F-91F5477CE3D0}", exts[0]->child_text("OwnerID"));
  EXPECT_EQ("StartDate", exts[0]->child_text("DataExtName"));
  EXPECT_EQ("STR255TYPE", exts[0]->child_text("DataExtType"));
  EXPECT_EQ("2024-01-01T00:00:00+00:00", exts[0]->child_text("DataExtValue"));
  EXPECT_EQ("DataExtRet", ret.children.back().name);  // extensions come last
}

TEST_F(SmallCompany, CompanyValuesAreAddedOnceThenModified) {
  const std::string owner = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";
  // Builds both the request and its inner element from op: "Add" gives DataExtAddRq around
  // DataExtAdd, "Mod" gives DataExtModRq around DataExtMod. The target is named by
  // OtherDataExtType alone, since the company is a single record and needs no id.
  const auto write = [&](const char* op, const char* name, const char* value) {
    return company.send(std::string("<DataExt") + op + "Rq requestID=\"1688\"><DataExt" + op + "><OwnerID>" + owner +
                        "</OwnerID><DataExtName>" + name +
                        "</DataExtName><OtherDataExtType>Company</OtherDataExtType>"
                        "<DataExtValue>" +
                        value + "</DataExtValue></DataExt" + op + "></DataExt" + op + "Rq>");
  };
  EXPECT_EQ("3180", attr(write("Add", "StartDate", "x"), "statusCode"));  // it has a value already
  // A modify does not create what is missing: a name without a value for this owner is reported as
  // not found.
  EXPECT_EQ("3120", attr(write("Mod", "NoSuchName", "x"), "statusCode"));
  const Element mod = write("Mod", "StartDate", "0");
  ASSERT_EQ("0", attr(mod, "statusCode"));
  EXPECT_EQ("0", mod.child("DataExtRet")->child_text("DataExtValue"));
  // The reply to the modify could merely echo the request, so the value is read back through a
  // separate query to prove that it was stored.
  const Element rs = company.send("<CompanyQueryRq><OwnerID>" + owner + "</OwnerID></CompanyQueryRq>");
  EXPECT_EQ("0", rs.child("CompanyRet")->child("DataExtRet")->child_text("DataExtValue"));
}

TEST_F(SmallCompany, DefinitionsAreQueriedAddedAndDeleted) {
  // The owner is given in lower case in each request here, while the query's answer must show it
  // in upper case.
  const std::string owner = "<OwnerID>{aaaaaaaa-0000-0000-0000-000000000001}</OwnerID>";
  const std::string query = "<DataExtDefQueryRq>" + owner + "</DataExtDefQueryRq>";
  const std::string add = "<DataExtDefAddRq><DataExtDefAdd>" + owner +
                          "<DataExtName>BuildValue</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                          "<AssignToObject>BuildAssembly</AssignToObject></DataExtDefAdd></DataExtDefAddRq>";
  const std::string del = "<DataExtDefDelRq>" + owner + "<DataExtName>BuildValue</DataExtName></DataExtDefDelRq>";
  // From here the order of the calls is the test: nothing is defined yet (1), the first add
  // succeeds (0), and the same add again is refused as a duplicate (3100).
  EXPECT_EQ("1", attr(company.send(query), "statusCode"));
  EXPECT_EQ("0", attr(company.send(add), "statusCode"));
  EXPECT_EQ("3100", attr(company.send(add), "statusCode"));
  const Element found = company.send(query);
  ASSERT_EQ("0", attr(found, "statusCode"));
  EXPECT_EQ("{AAAAAAAA-0000-0000-0000-000000000001}", found.child("DataExtDefRet")->child_text("OwnerID"));
  // Deleting works once. The second delete finds nothing (3120), and the query is back to the
  // empty result it gave at the start, so the definition left no trace.
  EXPECT_EQ("0", attr(company.send(del), "statusCode"));
  EXPECT_EQ("3120", attr(company.send(del), "statusCode"));
  EXPECT_EQ("1", attr(company.send(query), "statusCode"));
}

// A value adjustment and an extension on it, tied by a macro in one document,
// as a run posts them.
TEST_F(SmallCompany, NewValueIsRecordedAsTheDifferenceAndMacroLinksTheExtension) {
  // The owner is used in three roles: to define RunTag for inventory adjustments, to write a value
  // under that definition, and to ask for that value in the final query.
  const std::string owner = "{04C1726A-9530-49E2-927F-91F5477CE3D0}";
  ASSERT_EQ("0",
            attr(company.send("<DataExtDefAddRq><DataExtDefAdd><OwnerID>" + owner +
                              "</OwnerID><DataExtName>RunTag</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                              "<AssignToObject>InventoryAdjustment</AssignToObject></DataExtDefAdd></DataExtDefAddRq>"),
                 "statusCode"));
  // Bolt on 2024-01-06: 100 bought at 1.00, 15 sold: 85 worth 85.00.
  const std::string text =
      company.send_text("<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd defMacro=\"TxnID:0\">"
                        "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2024-01-06</TxnDate>"
                        "<ClassRef><FullName>Retail</FullName></ClassRef><Memo>value fix</Memo>"
                        "<InventoryAdjustmentLineAdd><ItemRef><FullName>Hardware:Bolt</FullName></ItemRef>"
                        "<ValueAdjustment><NewValue>80.50</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
                        "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>"
                        "<DataExtAddRq requestID=\"8888\"><DataExtAdd><OwnerID>" +
                        owner +
                        "</OwnerID><DataExtName>RunTag</DataExtName>"
                        "<TxnDataExtType>InventoryAdjustment</TxnDataExtType><TxnID useMacro=\"TxnID:0\"/>"
                        "<DataExtValue>run 1</DataExtValue></DataExtAdd></DataExtAddRq>");
  // The document holds two requests, so its raw reply is parsed here and both answers are taken
  // from the one response element under the root.
  const qbstandin::xml::Document doc = qbstandin::xml::parse_document(text);
  const Element& replies = doc.root.children[0];
  // The count has to be right before children[0] and children[1] are indexed; the raw reply is
  // printed on failure, because the status in it tells which request went wrong.
  ASSERT_EQ(2u, replies.children.size()) << text;
  const Element& added = replies.children[0];
  ASSERT_EQ("0", attr(added, "statusCode")) << text;
  const Element& ret = *added.child("InventoryAdjustmentRet");
  // The id is assigned when the adjustment is added, so the later query and delete must take it
  // from the reply.
  const std::string txn_id = ret.child_text("TxnID");
  EXPECT_EQ("2024-01-06", ret.child_text("TxnDate"));
  EXPECT_EQ("value fix", ret.child_text("Memo"));
  EXPECT_EQ("Retail", ret.child("ClassRef")->child_text("FullName"));
  const Element& line = *ret.child("InventoryAdjustmentLineRet");
  // NewValue states the total wanted, not the change. With 85.00 in the books, 80.50 is recorded
  // as 80.50 - 85.00 = -4.50, and the quantity difference is 0 because no units moved.
  EXPECT_EQ("0", line.child_text("QuantityDifference"));
  EXPECT_EQ("-4.50", line.child_text("ValueDifference"));
  EXPECT_EQ("0", attr(replies.children[1], "statusCode")) << text;

  // A reference to the session's own valuation, not a snapshot: it is asked again after the delete
  // at the end of this test and must then give the new answer.
  auto& books = company.session().valuation_cache();
  // Positions are looked up by ListID, so the id is taken from the item reference on the returned
  // line.
  const std::string bolt = line.child("ItemRef")->child_text("ListID");
  // Values are held in whole cents, so 8050 stands for 80.50.
  EXPECT_EQ(8050, books.position(bolt, "2024-01-06").value.cents);
  // At the end of the 5th there are still 90 Bolts at 1.00, hence 9000. An adjustment counts from
  // its own date onward and must not reach back.
  EXPECT_EQ(9000, books.position(bolt, "2024-01-05").value.cents);  // the day before is untouched

  // Looking the adjustment up by its TxnID shows that the macro in the second request resolved to
  // the record made by the first one: the value written through the macro is found on that record.
  const Element found = company.send("<InventoryAdjustmentQueryRq><TxnID>" + txn_id + "</TxnID><OwnerID>" + owner +
                                     "</OwnerID></InventoryAdjustmentQueryRq>");
  EXPECT_EQ("run 1", found.child("InventoryAdjustmentRet")->child("DataExtRet")->child_text("DataExtValue"));
  // The macro lives for the session, not only for its document.
  EXPECT_EQ("3180", attr(company.send("<DataExtAddRq><DataExtAdd><OwnerID>" + owner +
                                      "</OwnerID><DataExtName>RunTag"
                                      "</DataExtName><TxnDataExtType>InventoryAdjustment</TxnDataExtType>"
                                      "<TxnID useMacro=\"TxnID:0\"/><DataExtValue>again</DataExtValue></DataExtAdd>"
                                      "</DataExtAddRq>"),
                         "statusCode"));
  // Deleting uses the real TxnID and reports it back in the answer.
  const Element gone =
      company.send("<TxnDelRq><TxnDelType>InventoryAdjustment</TxnDelType><TxnID>" + txn_id + "</TxnID></TxnDelRq>");
  EXPECT_EQ("0", attr(gone, "statusCode"));
  EXPECT_EQ(txn_id, gone.child_text("TxnID"));
  // With the adjustment gone, the value of that day returns to 85.00. This fails if the valuation
  // keeps a result worked out before the delete.
  EXPECT_EQ(8500, books.position(bolt, "2024-01-06").value.cents);
}

// QuickBooks' adjustment line always carries its value; a quantity line's is
// the running average's, so a backdated change moves what it reports.
TEST_F(SmallCompany, QuantityLineReportsTheValueTheBooksGiveIt) {
  // Adds an adjustment with a single line for Bolt. The caller supplies the markup that says what
  // changes, so the same helper posts both the quantity change and the later value change.
  const auto adjust = [&](const std::string& date, const std::string& change) {
    return company.send("<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold"
                        "</FullName></AccountRef><TxnDate>" +
                        date +
                        "</TxnDate><InventoryAdjustmentLineAdd>"
                        "<ItemRef><FullName>Hardware:Bolt</FullName></ItemRef>" +
                        change + "</InventoryAdjustmentLineAdd></InventoryAdjustmentAdd></InventoryAdjustmentAddRq>");
  };
  // Bolt on 2024-01-06: 85 on hand worth 85.00; 5 written off take 5.00.
  const Element added = adjust("2024-01-06", "<QuantityAdjustment><QuantityDifference>-5</QuantityDifference>"
                                             "</QuantityAdjustment>");
  ASSERT_EQ("0", attr(added, "statusCode"));
  const Element& line = *added.child("InventoryAdjustmentRet")->child("InventoryAdjustmentLineRet");
  EXPECT_EQ("-5", line.child_text("QuantityDifference"));
  // The request gave only a quantity; the value is worked out from the average cost of 85.00 / 85
  // = 1.00, so 5 units take 5.00.
  EXPECT_EQ("-5.00", line.child_text("ValueDifference"));
  // Position matters as well as presence: the value is the last element of the line.
  EXPECT_EQ("ValueDifference", line.children.back().name);
  // Kept so that the very same adjustment can be read again after the books before it have
  // changed.
  const std::string txn_id = added.child("InventoryAdjustmentRet")->child_text("TxnID");

  // Revalued to 99.00 at the end of 2024-01-05 (90 on hand): the sale of 5 on
  // the 6th takes 5.50, leaving 85 worth 93.50, and the write-off 5.50 of it.
  ASSERT_EQ("0",
            attr(adjust("2024-01-05", "<ValueAdjustment><NewValue>99.00</NewValue></ValueAdjustment>"), "statusCode"));
  // Lines are left out of a query unless asked for, so IncludeLineItems is needed to see the
  // value.
  const Element found = company.send("<InventoryAdjustmentQueryRq><TxnID>" + txn_id +
                                     "</TxnID><IncludeLineItems>true</IncludeLineItems></InventoryAdjustmentQueryRq>");
  ASSERT_EQ("0", attr(found, "statusCode"));
  // The revaluation sets the average to 99.00 / 90 = 1.10, and the sale leaves it there (93.50 /
  // 85), so the same 5 units now take 5 x 1.10 = 5.50. The line's value therefore has to be worked
  // out when it is read, not fixed when it was added.
  EXPECT_EQ("-5.50",
            found.child("InventoryAdjustmentRet")->child("InventoryAdjustmentLineRet")->child_text("ValueDifference"));
}

TEST(StandInRequests, PagesOf500500And200WithRemainingCounts) {
  std::string fixture =
      "<Company><AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>";
  // 1200 items make two full pages of 500 and a last one of 200, so both a full and a partly
  // filled page are covered. The number in the name makes a lost or repeated record visible.
  for (int i = 0; i < 1200; ++i)
    fixture += "<ItemInventoryRet><Name>Item " + std::to_string(i) + "</Name></ItemInventoryRet>";
  fixture += "</Company>";
  TempCompany company(fixture);
  // The same filters are sent with the start and with each continue, so that only the iterator
  // attributes differ between the pages.
  const std::string body = "<MaxReturned>500</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>";
  Element rs =
      company.send("<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Start\">" + body + "</ItemInventoryQueryRq>");
  const std::string id = attr(rs, "iteratorID");
  // 38 characters are the 36 of a GUID in its hyphenated form plus the two braces.
  ASSERT_EQ(38u, id.size());
  EXPECT_EQ('{', id.front());
  EXPECT_EQ('}', id.back());
  std::vector<std::string> names = texts(rs, "ItemInventoryRet", "Name");
  // The first page is entered here, and the loop adds the other two, so sizes and remaining end up
  // with three entries each.
  std::vector<size_t> sizes = {names.size()};
  std::vector<std::string> remaining = {attr(rs, "iteratorRemainingCount")};
  // Each round continues with the id from the start request, and the reply must repeat that id
  // rather than hand out a new one.
  for (int page = 0; page < 2; ++page) {
    rs = company.send("<ItemInventoryQueryRq requestID=\"1688\" iterator=\"Continue\" iteratorID=\"" + id + "\">" +
                      body + "</ItemInventoryQueryRq>");
    EXPECT_EQ(id, attr(rs, "iteratorID"));
    const std::vector<std::string> more = texts(rs, "ItemInventoryRet", "Name");
    names.insert(names.end(), more.begin(), more.end());
    sizes.push_back(more.size());
    remaining.push_back(attr(rs, "iteratorRemainingCount"));
  }
  // The remaining count is what is left after the page just returned: 1200 - 500 = 700, then 700 -
  // 500 = 200, then 0, which tells a caller to stop.
  EXPECT_EQ((std::vector<size_t>{500, 500, 200}), sizes);
  EXPECT_EQ((std::vector<std::string>{"700", "200", "0"}), remaining);
  // The total must be right before front() and back() are read; together with them it shows that
  // the pages join up from the first item to the last.
  ASSERT_EQ(1200u, names.size());
  EXPECT_EQ("Item 0", names.front());
  EXPECT_EQ("Item 1199", names.back());
  // A finished iterator is gone.
  EXPECT_EQ("3391", attr(company.send("<ItemInventoryQueryRq iterator=\"Continue\" iteratorID=\"" + id + "\">" + body +
                                      "</ItemInventoryQueryRq>"),
                         "statusCode"));
}

// A value adjustment of Bolt on 2024-01-06, its ValueAdjustment holding `value`.
std::string adjustment(const std::string& value) {
  // The argument is inserted as markup, not as plain text, so a caller can pass NewValue alone or
  // put a QuantityDifference in front of it.
  return "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName>"
         "</AccountRef><TxnDate>2024-01-06</TxnDate><InventoryAdjustmentLineAdd><ItemRef><FullName>Hardware:Bolt"
         "</FullName></ItemRef><ValueAdjustment>" +
         value +
         "</ValueAdjustment></InventoryAdjustmentLineAdd>"
         "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>";
}

TEST_F(SmallCompany, InvalidDocumentsFailTheWholeCall) {
  // The pieces from which the rows are put together: the envelope's opening, its end, and a prolog
  // with a supported version. A row that tests the prolog or the envelope writes its own instead.
  const std::string set = "<QBXML><QBXMLMsgsRq onError=\"stopOnError\">";
  const std::string end = "</QBXMLMsgsRq></QBXML>";
  const std::string v13 = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?>";
  std::string many_attributes;
  // The names are all different (a0, a1 and so on), because a repeated attribute would already
  // make the document not well-formed and the row would then test something else.
  for (int i = 0; i < 200000; ++i) many_attributes += " a" + std::to_string(i) + "=\"\"";
  // clang-format off
  struct {
    const char* what;
    // A std::string, not a character pointer, because one row contains a NUL byte that would
    // otherwise cut the text short.
    std::string document;
  } const cases[] = {
      {"not well-formed", v13 + set + "<HostQueryRq>" + end},
      {"not UTF-8", v13 + set + "<ItemInventoryQueryRq><FullName>\xFF\xFE\xC3</FullName></ItemInventoryQueryRq>" + end},
      // no DTD is read, nor an entity from a file
      {"internal DTD", "<?xml version=\"1.0\"?><!DOCTYPE QBXML [<!ENTITY n \"Bolt\">]><?qbxml version=\"13.0\"?>" +
                           set + "<HostQueryRq requestID=\"&n;\"></HostQueryRq>" + end},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE QBXML [<!ENTITY n SYSTEM \"" +
                              testenv::fixtures_dir() + "/standin_small_company.xml\">]><?qbxml version=\"13.0\"?>" +
                              set + "<HostQueryRq requestID=\"&n;\"></HostQueryRq>" + end},
      {"unknown request", v13 + set + "<DepartmentQueryRq></DepartmentQueryRq>" + end},
      {"elements out of order", v13 + set + "<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems>"
                                            "<MaxReturned>5</MaxReturned></InvoiceQueryRq>" + end},
      {"unknown element", v13 + set + "<InvoiceQueryRq><Colour>red</Colour></InvoiceQueryRq>" + end},
      {"iterator before 5.0", "<?xml version=\"1.0\"?><?qbxml version=\"4.0\"?>" + set +
                                  "<InvoiceQueryRq iterator=\"Start\"></InvoiceQueryRq>" + end},
      {"request newer than the version", "<?xml version=\"1.0\"?><?qbxml version=\"4.0\"?>" + set +
                                             "<BuildAssemblyQueryRq></BuildAssemblyQueryRq>" + end},
      {"no qbxml version", "<?xml version=\"1.0\"?>" + set + "<HostQueryRq></HostQueryRq>" + end},
      {"unsupported version", "<?xml version=\"1.0\"?><?qbxml version=\"7.0\"?>" + set +
                                  "<HostQueryRq></HostQueryRq>" + end},
      // the instruction's text is taken as written, and there is one
      {"version by character reference", "<?xml version=\"1.0\"?><?qbxml version=\"&#49;3.0\"?>" + set +
                                             "<HostQueryRq></HostQueryRq>" + end},
      {"two qbxml instructions", "<?xml version=\"1.0\"?><?qbxml version=\"7.0\"?><?qbxml version=\"13.0\"?>" +
                                     set + "<HostQueryRq></HostQueryRq>" + end},
      {"text after the root behind a NUL", v13 + set + "<HostQueryRq></HostQueryRq>" + end + std::string(1, '\0') +
                                               "garbage<<<"},
      {"an element of 200,000 attributes", v13 + set + "<HostQueryRq" + many_attributes + "></HostQueryRq>" + end},
      {"version of many digits", "<?xml version=\"1.0\"?><?qbxml version=\"99999999999999999999.0\"?>" + set +
                                     "<HostQueryRq></HostQueryRq>" + end},
      {"no onError", v13 + "<QBXML><QBXMLMsgsRq><HostQueryRq></HostQueryRq>" + end},
      {"bad enumeration", v13 + set + "<ItemInventoryQueryRq><ActiveStatus>Some</ActiveStatus></ItemInventoryQueryRq>" + end},
      {"bad date", v13 + set + "<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2024-02-30</FromTxnDate>"
                               "</TxnDateRangeFilter></InvoiceQueryRq>" + end},
      // a list value written with the value before its target and a bare ListID
      {"list value out of order", v13 + set + "<DataExtModRq><DataExtMod><OwnerID>0</OwnerID><DataExtName>N</DataExtName>"
                                              "<DataExtValue>v</DataExtValue><ListDataExtType>Customer</ListDataExtType>"
                                              "<ListID>80000001-1</ListID></DataExtMod></DataExtModRq>" + end},
      {"macro on a modify", v13 + set + "<DataExtModRq><DataExtMod><OwnerID>0</OwnerID><DataExtName>N</DataExtName>"
                                        "<TxnDataExtType>Invoice</TxnDataExtType><TxnID useMacro=\"TxnID:0\"/>"
                                        "<DataExtValue>v</DataExtValue></DataExtMod></DataExtModRq>" + end},
      // the report is checked with the rest, before the adjustment in front of it runs
      {"report out of order after a write", v13 + set + adjustment("<NewValue>1.00</NewValue>") +
                                                "<GeneralSummaryReportQueryRq><ReportPeriod><ToReportDate>2024-01-06"
                                                "</ToReportDate></ReportPeriod><GeneralSummaryReportType>"
                                                "InventoryValuationSummary</GeneralSummaryReportType>"
                                                "</GeneralSummaryReportQueryRq>" + end},
      {"amount the books cannot hold", v13 + set + adjustment("<NewValue>10000000000.00</NewValue>") + end},
      {"quantity the books cannot hold", v13 + set + adjustment("<QuantityDifference>-10000000000</QuantityDifference>"
                                                                "<NewValue>1.00</NewValue>") + end},
      {"MaxReturned beyond INTTYPE", v13 + set + "<ItemInventoryQueryRq><MaxReturned>2147483648</MaxReturned>"
                                                 "</ItemInventoryQueryRq>" + end},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Called directly, as these rows need control over the XML declaration and the version
      // instruction. They share one session, so a refused document must not change how the next
      // one is judged.
      qbstandin::process_request_document(company.session(), c.document);
      // Reached only if a reply came back. It records a failure without throwing, so the remaining
      // rows still run.
      ADD_FAILURE() << "answered";
    } catch (const qbstandin::StandInError& e) {
      // The code does not fit a positive 32-bit int, so it is cast to match the signed type of
      // hresult(). Whatever is wrong with the document, the caller sees the same code and the same
      // message.
      EXPECT_EQ(static_cast<int32_t>(0x80040400), e.hresult());
      EXPECT_STREQ("QuickBooks found an error when parsing the provided XML text stream.", e.what());
    }
  }
  // One row puts a valid adjustment in front of a malformed report. An empty list here proves that
  // a document is checked as a whole before its first request is carried out.
  EXPECT_TRUE(company.session().file->records("InventoryAdjustment").empty());  // nothing ran
  // Kept out of the table because this onError value has a code of its own, 0x80040413, instead of
  // the general parse error.
  try {
    qbstandin::process_request_document(
        company.session(), v13 + "<QBXML><QBXMLMsgsRq onError=\"rollbackOnError\"><HostQueryRq></HostQueryRq>" + end);
    ADD_FAILURE() << "answered";
  } catch (const qbstandin::StandInError& e) {
    EXPECT_EQ(static_cast<int32_t>(0x80040413), e.hresult());
  }
}

// A request is Unicode text already (it comes as a BSTR): the encoding its
// declaration names is not applied to it again, however long it is.
TEST_F(SmallCompany, DeclaredEncodingIsNotAppliedToRequestText) {
  for (const char* encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "US-ASCII", "UTF-16"}) {
    // One request gives a short document and twenty a longer one, so a reader that takes its input
    // in pieces is tested beyond the first piece.
    for (const int requests : {1, 20}) {
      SCOPED_TRACE(std::string(encoding) + ", " + std::to_string(requests) + " requests");
      std::string body;
      // The two bytes C3 A9 are one accented letter in UTF-8. If a declared ISO-8859-1 were
      // applied to them, they would turn into two characters and the requestID would come back
      // changed.
      for (int i = 0; i < requests; ++i) body += "<HostQueryRq requestID=\"x\xC3\xA9\"></HostQueryRq>";
      const std::string reply = qbstandin::process_request_document(
          company.session(), std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                                 "\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + body +
                                 "</QBXMLMsgsRq></QBXML>");
      // The element is copied, not bound by reference, because the parsed document is a temporary
      // that is gone after this statement.
      const Element set = qbstandin::xml::parse_document(reply).root.children.at(0);
      ASSERT_EQ(static_cast<size_t>(requests), set.children.size());
      // The last reply is the one checked, as it belongs to the request furthest into the
      // document.
      EXPECT_EQ("x\xC3\xA9", attr(set.children.back(), "requestID"));
    }
  }
}

// The memory of a session does not grow with what it has been sent: after
// 20,000 distinct names in refused requests the reader holds on to no more
// than a few thousand, and a request is still answered.
TEST_F(SmallCompany, NamesOfEarlierRequestsAreNotKept) {
  for (int round = 0; round < 20; ++round) {
    std::string body;
    // The round and the number both go into the name, so none repeats: 20 rounds of 1,000 give
    // 20,000 distinct element names.
    for (int n = 0; n < 1000; ++n) body += "<R" + std::to_string(round) + "N" + std::to_string(n) + "/>";
    // None of these elements is a known request, so the whole document is refused with an
    // exception. Names met on this failing path must be released too.
    EXPECT_THROW(company.send_text(body), qbstandin::StandInError);
    // Checked after every round, so growth shows early: if each name were kept, the limit would be
    // reached in the fifth round, at 5 x 1,000.
    EXPECT_LT(qbstandin::xml::kept_names(), 5000u) << round;
  }
  EXPECT_EQ("0", attr(company.send("<ItemInventoryQueryRq requestID=\"items\"/>"), "statusCode"));
}

// The largest values the schema and the books take are answered, not refused.
TEST_F(SmallCompany, LargestValidValuesAreAnswered) {
  // The upper limit of a signed 32-bit integer. One more, 2147483648, is among the refused
  // documents above, so the two tests pin the boundary from both sides.
  EXPECT_EQ("0", attr(company.send("<ItemInventoryQueryRq><MaxReturned>2147483647</MaxReturned>"
                                   "</ItemInventoryQueryRq>"),
                      "statusCode"));
  // One cent below the 10000000000.00 that is refused above.
  const Element added = company.send(adjustment("<NewValue>9999999999.99</NewValue>"));
  ASSERT_EQ("0", attr(added, "statusCode"));
  // 85 Bolts worth 85.00 on 2024-01-06.
  EXPECT_EQ("9999999914.99",
            added.child("InventoryAdjustmentRet")->child("InventoryAdjustmentLineRet")->child_text("ValueDifference"));
}

TEST_F(SmallCompany, StopOnErrorSkipsTheRestContinueOnErrorDoesNot) {
  // The first request must fail and the second must be able to succeed, so that the number of
  // replies shows whether the second one ran.
  const std::string body = "<TxnDelRq requestID=\"1\"><TxnDelType>Invoice</TxnDelType><TxnID>NONE-1</TxnID></TxnDelRq>"
                           "<ClassQueryRq requestID=\"2\"></ClassQueryRq>";
  for (const char* mode : {"stopOnError", "continueOnError"}) {
    SCOPED_TRACE(mode);
    // The whole reply is parsed here, because the test is about how many answers the document
    // gets.
    const auto doc = qbstandin::xml::parse_document(company.send_text(body, "13.0", mode));
    const Element& replies = doc.root.children[0];
    // After the failure, stopOnError leaves the second request without any reply element, not with
    // an error of its own, so a caller cannot count on one answer per request.
    ASSERT_EQ(std::string(mode) == "stopOnError" ? 1u : 2u, replies.children.size());
    EXPECT_EQ("3120", attr(replies.children[0], "statusCode"));
  }
}

TEST(StandInRequests, StatusFaultOfTheFileAnswersInsteadOfTheRequest) {
  // The fault is part of the company file and is tied to a request by name. The file also holds a
  // class, so without the fault the query would have a record to return.
  TempCompany company(
      "<Company><StandIn><Fault requestName=\"ClassQueryRq\" statusCode=\"3175\" statusMessage=\"locked &amp; busy\"/>"
      "</StandIn><ClassRet><Name>Retail</Name></ClassRet></Company>");
  const Element rs = company.send("<ClassQueryRq requestID=\"9\"></ClassQueryRq>");
  // The faulted answer still belongs to its request and repeats the requestID.
  EXPECT_EQ("9", attr(rs, "requestID"));
  EXPECT_EQ("3175", attr(rs, "statusCode"));
  EXPECT_EQ("Error", attr(rs, "statusSeverity"));
  // The entity in the file is decoded when it is read and the ampersand encoded again in the
  // reply, so after parsing the message shows a single plain ampersand.
  EXPECT_EQ("locked & busy", attr(rs, "statusMessage"));
  EXPECT_TRUE(rs.children.empty());
  EXPECT_EQ("0", attr(company.send("<HostQueryRq></HostQueryRq>"), "statusCode"));  // other requests unaffected
}

}  // namespace
