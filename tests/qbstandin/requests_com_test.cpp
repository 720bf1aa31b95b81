// The requests reached as a program reaches them: through the request
// processor's COM interface, on a company made from a fixture.

#include "platform/com/qbxmlrp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "qbstandin/fixture.h"
#include "qbstandin/xml.h"
#include "tests/support/company.h"
#include "tests/support/testenv.h"

namespace {

using qbstandin::xml::Element;

// Holds a COM connection and an open session on a newly made company for each test, so an
// adjustment added in one cannot affect the values seen in another.
class ComSession : public ::testing::Test {
 protected:
  ComSession() {
    CoInitialize(nullptr);
    // Set before the company is created and the processor is made, so that both run with it in
    // place.
    env.set("QBSTANDIN_NOW", "1704067200");
    qbstandin::create_company_from_fixture(testcompany::fixture("standin_small_company.xml"), path);
    // EXPECT is used throughout because the ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_RequestProcessor, nullptr, CLSCTX_INPROC_SERVER, IID_IQbRequestProcessor,
                                     reinterpret_cast<void**>(&rp)));
    EXPECT_EQ(S_OK, rp->OpenConnection(com::Bstr("").get(), com::Bstr("Quarnel").get()));
    // Fills in the ticket that every later request, and EndSession, must pass back.
    EXPECT_EQ(S_OK, rp->BeginSession(com::Bstr(path).get(), qbFileOpenSingleUser, ticket.out()));
  }
  // Undoes the constructor in reverse: session, connection, object, and COM last, since the
  // interface must be released while COM is still initialised.
  ~ComSession() override {
    rp->EndSession(ticket.get());
    rp->CloseConnection();
    rp->Release();
    CoUninitialize();
  }

  // Wraps one request in a complete document and returns its response, the first child of the
  // message set under the root. The element is returned by value, so it outlives the parsed
  // document it came from.
  Element send(const std::string& body) {
    com::Bstr out;
    const std::string doc =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + body +
        "</QBXMLMsgsRq></QBXML>";
    EXPECT_EQ(S_OK, rp->ProcessRequest(ticket.get(), com::Bstr(doc).get(), out.out()));
    return qbstandin::xml::parse_document(out.text()).root.children.at(0).children.at(0);
  }

  // The value on hand of one item in the valuation summary of a day.
  std::string value_on(const std::string& day, const std::string& item) {
    // The period is a single day. When there is no value to give, the result is a phrase such as
    // "no row" or "empty", so a failed comparison says what was missing.
    const Element rs =
        send("<GeneralSummaryReportQueryRq requestID=\"1688\"><GeneralSummaryReportType>InventoryValuationSummary"
             "</GeneralSummaryReportType><DisplayReport>false</DisplayReport><ReportPeriod><FromReportDate>" +
             day + "</FromReportDate><ToReportDate>" + day +
             "</ToReportDate></ReportPeriod><ReportItemFilter><ItemTypeFilter>"
             "Inventory</ItemTypeFilter></ReportItemFilter></GeneralSummaryReportQueryRq>");
    const Element* report = rs.child("ReportRet");
    if (!report) return "no report";
    std::string col;
    // The column is found by its type rather than by a fixed number, so the lookup does not depend
    // on the order of the columns.
    for (const Element* d : report->children_named("ColDesc"))
      if (d->child_text("ColType") == "ValueOnHand") col = *d->attribute("colID");
    for (const Element* row : report->child("ReportData")->children_named("DataRow")) {
      // RowData holds the full name, such as "Hardware:Bolt", whereas the first cell shows a
      // sub-item by its last part only.
      if (*row->child("RowData")->attribute("value") != item) continue;
      for (const Element* c : row->children_named("ColData"))
        if (*c->attribute("colID") == col) return *c->attribute("value");
      return "empty";
    }
    return "no row";
  }

  // Must stay ahead of path, which is initialised from it. Members go in reverse order, so it also
  // outlasts the other three.
  testenv::ScopedEnv env;
  std::string path = env.path("small.qbw");
  // A plain COM pointer whose one reference is given up in the destructor.
  IQbRequestProcessor* rp = nullptr;
  com::Bstr ticket;
};

// Bolt: 100 bought at 1.00 on 01-02, 10 sold on 01-05, 5 on 01-06, a pending
// sale on 01-07, 8 built into kits on 01-08.
TEST_F(ComSession, NewValueMovesItsDayAndLaterDaysUntilDeleted) {
  // At 1.00 each the value equals the count: 100 - 10 = 90, then 85. The pending sale on the 7th
  // changes nothing, and the build on the 8th takes 8, leaving 77.
  const std::map<std::string, std::string> before = {
      {"2024-01-05", "90.00"}, {"2024-01-06", "85.00"}, {"2024-01-07", "85.00"}, {"2024-01-08", "77.00"}};
  for (const auto& [day, value] : before) EXPECT_EQ(value, value_on(day, "Hardware:Bolt")) << day;

  // Sets a new value for the 6th without touching the quantity, so the 85 bolts on hand become
  // cheaper on average and everything taken out later is costed anew.
  const Element added =
      send("<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd>"
           "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2024-01-06</TxnDate>"
           "<InventoryAdjustmentLineAdd><ItemRef><FullName>Hardware:Bolt</FullName></ItemRef>"
           "<ValueAdjustment><NewValue>80.50</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
           "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>");
  // Must hold before going on, because the transaction number below is read from a record that
  // only a successful add returns.
  ASSERT_EQ("0", *added.attribute("statusCode"));
  // The build's 8 of 85 now cost 80.50 * 8 / 85 = 7.576..., rounded to 7.58.
  const std::map<std::string, std::string> after = {
      {"2024-01-05", "90.00"}, {"2024-01-06", "80.50"}, {"2024-01-07", "80.50"}, {"2024-01-08", "72.92"}};
  for (const auto& [day, value] : after) EXPECT_EQ(value, value_on(day, "Hardware:Bolt")) << day;

  const std::string txn = added.child("InventoryAdjustmentRet")->child_text("TxnID");
  EXPECT_EQ("0", *send("<TxnDelRq requestID=\"1688\"><TxnDelType>InventoryAdjustment</TxnDelType><TxnID>" + txn +
                       "</TxnID></TxnDelRq>")
                      .attribute("statusCode"));
  // With the adjustment deleted the build must go back to its old cost too, so all four days are
  // compared and not only the 6th.
  for (const auto& [day, value] : before) EXPECT_EQ(value, value_on(day, "Hardware:Bolt")) << day;
}

// A request comes as a BSTR, Unicode already: whatever encoding its
// declaration names, its text is read once, as it is.
TEST_F(ComSession, RequestTextIsReadAsItComes) {
  for (const char* encoding : {"ISO-8859-1", "UTF-16"}) {
    SCOPED_TRACE(encoding);
    // The two bytes in the requestID are one accented letter in UTF-8. Decoding the text a second
    // time by either declared encoding would garble it or fail to parse, so getting the same two
    // bytes back shows that the declaration was ignored.
    const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                            "\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                            "<HostQueryRq requestID=\"x\xC3\xA9\"></HostQueryRq></QBXMLMsgsRq></QBXML>";
    com::Bstr out;
    ASSERT_EQ(S_OK, rp->ProcessRequest(ticket.get(), com::Bstr(doc).get(), out.out()));
    const Element rs = qbstandin::xml::parse_document(out.text()).root.children.at(0).children.at(0);
    EXPECT_EQ("x\xC3\xA9", *rs.attribute("requestID"));
  }
}

TEST_F(ComSession, ProgramsQueriesAnswerOverCom) {
  struct {
    const char* request;
    // "0" goes with the queries that find records and "1" with those that find none, so an empty
    // result is told apart without being a failure of the call.
    const char* status;
    const char* ret;
    // How many such records the response must hold. The invoices are the sales of the 5th and 6th
    // and the pending one of the 7th, as both ends of the date range are included.
    size_t count;
  } const cases[] = {
      // the run's period query, paged: the pending invoice is listed too
      {"<InvoiceQueryRq requestID=\"1688\" iterator=\"Start\"><MaxReturned>500</MaxReturned><TxnDateRangeFilter>"
       "<FromTxnDate>2024-01-05</FromTxnDate><ToTxnDate>2024-01-07</ToTxnDate></TxnDateRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>",
       "0", "InvoiceRet", 3},
      {"<ItemInventoryAssemblyQueryRq requestID=\"1688\"></ItemInventoryAssemblyQueryRq>", "0",
       "ItemInventoryAssemblyRet", 1},
      {"<ClassQueryRq requestID=\"1688\"></ClassQueryRq>", "0", "ClassRet", 1},
      {"<PreferencesQueryRq requestID=\"1688\"></PreferencesQueryRq>", "0", "PreferencesRet", 1},
      {"<CheckQueryRq requestID=\"1688\"><TxnDateRangeFilter><FromTxnDate>2024-01-01</FromTxnDate><ToTxnDate>2024-01-31"
       "</ToTxnDate></TxnDateRangeFilter><IncludeLineItems>true</IncludeLineItems></CheckQueryRq>",
       "1", "CheckRet", 0},
      {"<UnitOfMeasureSetQueryRq requestID=\"1688\"></UnitOfMeasureSetQueryRq>", "1", "UnitOfMeasureSetRet", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Element rs = send(c.request);
    EXPECT_EQ(c.status, *rs.attribute("statusCode"));
    EXPECT_EQ("1688", *rs.attribute("requestID"));
    // Checked for the empty answers too, where children_named has to give back nothing.
    EXPECT_EQ(c.count, rs.children_named(c.ret).size());
  }
}

}  // namespace
