/*
 * Checks the inventory valuation report against figures worked out by hand on a small company of
 * five items. The fixture writes the items, one purchase and one sale to a company file and then
 * opens a session on it. Tests build a request body, have it answered by general_summary_report
 * and flatten the reply to one string per row, so a whole report can be compared at once. A
 * request that is valid but cannot be answered comes back as a status in the reply, while one that
 * breaks the schema is tested separately through the validator, which throws.
 */
#include "qbstandin/report.h"

#include <gtest/gtest.h>

#include "qbstandin/error.h"
#include "tests/qbstandin/books.h"

namespace qbstandin {
namespace {

using testbooks::Books;

// Each row of the report as one line: its kind, its RowData value and its cells.
std::vector<std::string> rows_of(const xml::Element& rs) {
  std::vector<std::string> out;
  // A reply without a report gives an empty list, so a comparison fails with readable output
  // instead of following a null pointer.
  const xml::Element* data = rs.child("ReportRet") ? rs.child("ReportRet")->child("ReportData") : nullptr;
  if (!data) return out;
  for (const xml::Element& row : data->children) {
    std::string line = row.name;
    // Text rows carry their caption in an attribute of their own; data rows name their item
    // through RowData and hold their figures in cells.
    if (const std::string* value = row.attribute("value")) line += " " + *value;
    if (const xml::Element* rd = row.child("RowData")) line += " [" + *rd->attribute("value") + "]";
    for (const xml::Element* c : row.children_named("ColData")) {
      // The column number is kept with each value, so a cell that was left out shows as a gap:
      // "1=Kit 3=0 5=0.00" has no columns 2 and 4.
      line += " " + *c->attribute("colID") + "=" + *c->attribute("value");
    }
    out.push_back(line);
  }
  return out;
}

// Gives each test a new company and session, so no test sees entries or state from another.
class ValuationReport : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string widget =
        books_.item("Widget", "ItemInventory", "<SalesDesc>Blue widget</SalesDesc><SalesPrice>5.00</SalesPrice>");
    // Has no sales price, unlike its sub-item, so its own row must come without unit price and
    // retail cells.
    const std::string cabinets = books_.item("Cabinets");
    const std::string pulls = books_.item("Cabinets:Pulls", "ItemInventory", "<SalesPrice>4.00</SalesPrice>");
    books_.item("Old", "ItemInventory", "", /*active=*/false);
    books_.item("Kit", "ItemInventoryAssembly");
    // The second figure is the amount for the whole line and not a unit cost: 10 widgets for 25.00
    // average 2.50.
    books_.purchase("2011-01-03", {{widget, "10", "25.00"}, {cabinets, "2", "30.00"}, {pulls, "4", "10.00"}});
    // Dated a day after the purchase, so a report for the 3rd still shows 10 widgets and one for
    // the 4th shows 9.
    books_.sale("2011-01-04", widget, "1");
    // Opened last, once all the items and entries have been written to the file.
    session_ = std::make_unique<Session>(std::make_unique<CompanyFile>(books_.path()));
  }

  // The attributes are pasted directly after the element name, so a non-empty string has to begin
  // with a space.
  xml::Element ask(const std::string& body, const std::string& attributes = "") {
    return general_summary_report(*session_, xml::parse_element("<GeneralSummaryReportQueryRq" + attributes + ">" +
                                                                body + "</GeneralSummaryReportQueryRq>"));
  }

  // Both ends of the period are the same day. The extra elements go after the item filter because
  // the order of elements matters to the validator.
  static std::string request(const std::string& day, const std::string& kind, const std::string& extra = "") {
    return "<GeneralSummaryReportType>InventoryValuationSummary</GeneralSummaryReportType>"
           "<DisplayReport>false</DisplayReport><ReportPeriod><FromReportDate>" +
           day + "</FromReportDate><ToReportDate>" + day + "</ToReportDate></ReportPeriod>" +
           "<ReportItemFilter><ItemTypeFilter>" + kind + "</ItemTypeFilter></ReportItemFilter>" + extra;
  }

  Books books_;
  // Declared after books_, so it is destroyed first and the session is gone before the books its
  // file came from.
  std::unique_ptr<Session> session_;
};

TEST_F(ValuationReport, InventoryRowsNestSubItemsAndLeaveEmptyCellsOut) {
  // An item with sub-items becomes a heading, the sub-items' rows, a "- Other" row for its own
  // stock and a subtotal. Shares are of the report's total: Pulls has 10.00 of 65.00, or 15.38
  // percent, and the Cabinets subtotal 40.00, or 61.54. With no price on Cabinets, its retail
  // subtotal is the 16.00 of Pulls alone.
  xml::Element rs = ask(request("2011-01-03", "Inventory"), " requestID=\"1688\"");
  EXPECT_EQ("1688", *rs.attribute("requestID"));
  EXPECT_EQ("0", *rs.attribute("statusCode"));
  const xml::Element* ret = rs.child("ReportRet");
  ASSERT_NE(nullptr, ret);
  EXPECT_EQ("Inventory Valuation Summary", ret->child_text("ReportTitle"));
  EXPECT_EQ("As of January 3, 2011", ret->child_text("ReportSubtitle"));
  EXPECT_EQ("9", ret->child_text("NumColumns"));
  std::vector<std::string> types;
  // These numbers are what the cells of each row refer to, so they are checked before the rows are
  // read by them.
  for (const xml::Element* d : ret->children_named("ColDesc")) {
    types.push_back(*d->attribute("colID") + ":" + d->child_text("ColType"));
  }
  EXPECT_EQ((std::vector<std::string>{"1:Blank", "2:ItemDesc", "3:QuantityOnHand", "4:AverageCost", "5:ValueOnHand",
                                      "6:PercentOfTotalValue", "7:UnitPrice", "8:RetailValueOnHand",
                                      "9:PercentOfTotalRetail"}),
            types);
  // Total value 25 + 30 + 10 = 65.00, retail 10 * 5.00 + 4 * 4.00 = 66.00; the
  // inactive "Old" holds nothing and is left out.
  EXPECT_EQ((std::vector<std::string>{
                "TextRow Inventory",
                "TextRow Cabinets",
                "DataRow [Cabinets:Pulls] 1=Pulls 3=4 4=2.50 5=10.00 6=15.38 7=4.00 8=16.00 9=24.24",
                "DataRow [Cabinets] 1=Cabinets - Other 3=2 4=15.00 5=30.00 6=46.15",
                "SubtotalRow [Cabinets] 1=Total Cabinets 3=6 5=40.00 6=61.54 8=16.00 9=24.24",
                "DataRow [Widget] 1=Widget 2=Blue widget 3=10 4=2.50 5=25.00 6=38.46 7=5.00 8=50.00 9=75.76",
                "SubtotalRow 1=Total Inventory 3=16 5=65.00 6=100.00 8=66.00 9=100.00",
                "TotalRow 1=TOTAL 3=16 5=65.00 6=100.00 8=66.00 9=100.00",
            }),
            rows_of(rs));
  // Counts every row, headings and totals included, and not just the three data rows.
  EXPECT_EQ("8", ret->child_text("NumRows"));
}

TEST_F(ValuationReport, FiguresAreThoseAtTheEndOfTheDay) {
  // The sale on the 4th: 1 of 10 at 2.50.
  std::vector<std::string> rows = rows_of(ask(request("2011-01-04", "Inventory")));
  // Stops here if the row count is off, since the next line indexes the sixth row directly.
  ASSERT_EQ(8u, rows.size());
  // Widget falls to 22.50 and the total to 62.50, a share of 36.00 percent. Retail is 9 * 5.00 =
  // 45.00 of 61.00, or 73.77 percent.
  EXPECT_EQ("DataRow [Widget] 1=Widget 2=Blue widget 3=9 4=2.50 5=22.50 6=36.00 7=5.00 8=45.00 9=73.77", rows[5]);
}

TEST_F(ValuationReport, AssemblyFilterGivesOnlyAssemblies) {
  // Kit was never bought, yet as an active item it is still listed with a quantity and value of
  // zero.
  EXPECT_EQ((std::vector<std::string>{
                "TextRow Assembly",
                "DataRow [Kit] 1=Kit 3=0 5=0.00",  // no stock: no average, no share of a zero total
                "SubtotalRow 1=Total Assembly 3=0 5=0.00",
                "TotalRow 1=TOTAL 3=0 5=0.00",
            }),
            rows_of(ask(request("2011-01-03", "Assembly"))));
}

TEST_F(ValuationReport, ReturnRowsDecidesWhichItemsShow) {
  struct {
    const char* return_rows;
    size_t data_rows;
  } const cases[] = {
      {"", 3},     // active items, and inactive ones holding stock
      {"All", 4},  // the inactive "Old" too
      {"NonZero", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.return_rows);
    // An empty setting leaves the element out altogether, which tests the default rather than an
    // empty value.
    std::string extra = *c.return_rows ? std::string("<ReturnRows>") + c.return_rows + "</ReturnRows>" : "";
    size_t data_rows = 0;
    for (const std::string& row : rows_of(ask(request("2011-01-03", "Inventory", extra)))) {
      // rfind from position 0 tests for a prefix, so text, subtotal and total rows add nothing to
      // the count.
      data_rows += row.rfind("DataRow", 0) == 0;
    }
    EXPECT_EQ(c.data_rows, data_rows);
  }
}

// These bodies are refused in the reply itself: the requestID still comes back, the status names
// the reason, and there is no ReportRet at all.
TEST_F(ValuationReport, RequestsItCannotAnswerGetAStatus) {
  struct {
    const char* what;
    std::string body;
    const char* code;
  } const cases[] = {
      {"another report", "<GeneralSummaryReportType>BalanceSheetStandard</GeneralSummaryReportType>", "3250"},
      {"a malformed date", request("2011-02-30", "Inventory"), "3020"},
      {"from after to",
       "<GeneralSummaryReportType>InventoryValuationSummary</GeneralSummaryReportType><ReportPeriod>"
       "<FromReportDate>2011-02-02</FromReportDate><ToReportDate>2011-02-01</ToReportDate></ReportPeriod>",
       "3030"},
      {"a filter not modelled",
       "<GeneralSummaryReportType>InventoryValuationSummary</GeneralSummaryReportType>"
       "<ReportClassFilter><FullName>East</FullName></ReportClassFilter>",
       "530"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xml::Element rs = ask(c.body, " requestID=\"7\"");
    EXPECT_EQ("7", *rs.attribute("requestID"));
    EXPECT_EQ(c.code, *rs.attribute("statusCode"));
    EXPECT_EQ(nullptr, rs.child("ReportRet"));
  }
}

// The pieces below are put together in orders and combinations that the schema does not allow. The
// validator is called directly, so no session or company data plays a part in the outcome.
TEST_F(ValuationReport, ElementsOutOfSchemaOrderAreAParseError) {
  const std::string type = "<GeneralSummaryReportType>InventoryValuationSummary</GeneralSummaryReportType>";
  const std::string filter = "<ReportItemFilter><ItemTypeFilter>Inventory</ItemTypeFilter></ReportItemFilter>";
  const std::string period = "<ReportPeriod><ToReportDate>2011-01-03</ToReportDate></ReportPeriod>";
  struct {
    const char* what;
    std::string body;
    // The qbXML version times ten: 130 stands for 13.0, and 20 for 2.0, where DisplayReport is not
    // yet known.
    int version;
  } const cases[] = {
      {"filter before period", type + filter + period, 130},
      {"type not first", period + type, 130},
      {"no type", period, 130},
      {"a repeated element", type + period + period, 130},
      {"an unknown element", type + "<Colour>Red</Colour>", 130},
      {"an unknown item type", type + "<ReportItemFilter><ItemTypeFilter>Gadgets</ItemTypeFilter></ReportItemFilter>",
       130},
      {"dates swapped",
       type + "<ReportPeriod><ToReportDate>2011-01-03</ToReportDate><FromReportDate>2011-01-01"
              "</FromReportDate></ReportPeriod>",
       130},
      {"DisplayReport before 3.0", type + "<DisplayReport>false</DisplayReport>", 20},
      {"an attribute on a child", type + "<DisplayReport x=\"1\">false</DisplayReport>", 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Caught by hand and not with EXPECT_THROW, because the error's hresult has to be looked at as
    // well as its type.
    try {
      validate_general_summary_report(
          xml::parse_element("<GeneralSummaryReportQueryRq>" + c.body + "</GeneralSummaryReportQueryRq>"), c.version);
      // Reached only when the validator accepted the body; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const StandInError& e) {
      EXPECT_EQ(kParseError, e.hresult());
    }
  }
  // What the valuation program sends is valid.
  EXPECT_NO_THROW(validate_general_summary_report(
      xml::parse_element("<GeneralSummaryReportQueryRq>" + request("2011-01-03", "Inventory") +
                         "</GeneralSummaryReportQueryRq>"),
      130));
}

}  // namespace
}  // namespace qbstandin
