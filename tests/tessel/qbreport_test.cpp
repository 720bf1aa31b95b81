// The valuation report: its request text and how column positions and rows
// are read from a reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"

using scripted::envelope;
using scripted::reply;

namespace {

std::string col(int id, const char* type) {
  return "<ColDesc colID=\"" + std::to_string(id) +
         "\" dataType=\"STRTYPE\"><ColTitle titleRow=\"1\" value=\"t\" />"
         "<ColType>" +
         type + "</ColType></ColDesc>\n";
}

// Five described columns (two of type ValueOnHand), two data rows of which
// the second has no cell for column 4, and the rows a report also holds.
std::string valuation_report() {
  // NumRows says 6, while the report holds five row elements and two of them are data rows. The
  // tests expect a row count of 2, so the count cannot come from that header.
  return reply("GeneralSummaryReportQueryRs", scripted::kOk,
               "<ReportRet>\n<ReportTitle>Inventory Valuation Summary</ReportTitle>\n<NumRows>6</NumRows>\n"
               "<NumColumns>5</NumColumns>\n" +
                   col(1, "Blank") + col(2, "QuantityOnHand") + col(3, "AverageCost") + col(4, "ValueOnHand") +
                   col(5, "ValueOnHand") +
                   "<ReportData>\n<TextRow rowNumber=\"1\" value=\"Inventory\" />\n"
                   "<DataRow rowNumber=\"2\">\n<RowData rowType=\"item\" value=\"Bolts &amp; Nuts\" />\n"
                   "<ColData colID=\"1\" value=\"Bolts\" />\n<ColData colID=\"2\" value=\"12\" />\n"
                   "<ColData colID=\"4\" value=\"30.00\" />\n</DataRow>\n"
                   "<DataRow rowNumber=\"3\">\n<RowData rowType=\"item\" value=\"Cabinets:Pulls\" />\n"
                   "<ColData colID=\"1\" value=\"Pulls\" />\n<ColData colID=\"2\" value=\"3\" />\n</DataRow>\n"
                   "<SubtotalRow rowNumber=\"4\">\n<RowData rowType=\"item\" value=\"Cabinets\" />\n"
                   "<ColData colID=\"2\" value=\"3\" />\n</SubtotalRow>\n"
                   "<TotalRow rowNumber=\"5\">\n<ColData colID=\"1\" value=\"TOTAL\" />\n</TotalRow>\n"
                   "</ReportData>\n</ReportRet>\n");
}

class QbReportTest : public scripted::TransportTest {
 protected:
  // One second before midnight: a date shifted by rounding or by a time zone would show up as
  // another day in the request text.
  CTime day_{2011, 1, 5, 23, 59, 59};
};

}  // namespace

// The same day is sent as both ends of the period, and the time of day is dropped. The whole text
// is compared, so element order counts as well as content.
TEST_F(QbReportTest, RequestAsksForOneDayAndOneItemType) {
  qb_.answer(valuation_report());
  // The caller owns the returned report, hence the unique_ptr.
  std::unique_ptr<CQbReport> report(qb_.QueryInventoryValuationSummary(&day_, "Inventory"));
  ASSERT_NE(nullptr, report);
  EXPECT_EQ(envelope("<GeneralSummaryReportQueryRq requestID=\"1688\">"
                     "<GeneralSummaryReportType>InventoryValuationSummary</GeneralSummaryReportType>"
                     "<DisplayReport>false</DisplayReport><ReportPeriod><FromReportDate>2011-01-05</FromReportDate>"
                     "<ToReportDate>2011-01-05</ToReportDate></ReportPeriod><ReportItemFilter>"
                     "<ItemTypeFilter>Inventory</ItemTypeFilter></ReportItemFilter></GeneralSummaryReportQueryRq>"),
            qb_.requests().at(0));
}

TEST_F(QbReportTest, ColumnsAreAtTheirIdsAndRowsAreDataRowsOnly) {
  qb_.answer(valuation_report());
  std::unique_ptr<CQbReport> report(qb_.QueryInventoryValuationSummary(&day_, "Inventory"));
  ASSERT_NE(nullptr, report);
  // the report outlives the reply it came from
  qb_.answer(reply("CustomerQueryRs", scripted::kOk));
  // The customer query is made for its effect on the transport, which now holds another reply. Its
  // result belongs to the caller and is deleted unused. Everything checked below must therefore be
  // the report's own data.
  delete qb_.QueryCustomer(nullptr);

  EXPECT_EQ(5, report->GetNumColumns());
  ASSERT_EQ(2, report->GetRowCount());  // text, subtotal and total rows are not rows
  // The row value comes from the value attribute of RowData, with its XML entities decoded.
  EXPECT_STREQ("Bolts & Nuts", report->GetRowValue(0));
  EXPECT_STREQ("Cabinets:Pulls", report->GetRowValue(1));

  // Types are matched exactly, including letter case, and an unknown type gives -1. Because 0 is a
  // valid result, callers have to test for a negative index and not for zero.
  struct {
    const char* type;
    int index;
  } const columns[] = {
      {"", 0},  // ids start at 1, so position 0 holds no type
      {"Blank", 1},
      {"QuantityOnHand", 2},
      {"AverageCost", 3},
      {"ValueOnHand", 4},  // two columns of this type: the lower id
      {"valueonhand", -1},
      {"UnitOfMeasureUnit", -1},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.index, report->GetColumnIndex(c.type));
  }

  std::unique_ptr<CStringArray> values(report->GetColumnByType("ValueOnHand"));
  ASSERT_EQ(2, values->GetSize());
  EXPECT_STREQ("30.00", values->GetAt(0));
  EXPECT_STREQ("", values->GetAt(1));  // that row has no cell for column 4
  // GetColumn takes the column id itself, so 2 is the QuantityOnHand column and no type lookup is
  // involved.
  std::unique_ptr<CStringArray> quantities(report->GetColumn(2));
  EXPECT_STREQ("12", quantities->GetAt(0));
  EXPECT_STREQ("3", quantities->GetAt(1));
  std::unique_ptr<CStringArray> unknown(report->GetColumnByType("UnitOfMeasureUnit"));
  // An unknown type still gives one empty string per row, so a caller can walk this array in step
  // with the rows without checking the type first.
  ASSERT_EQ(2, unknown->GetSize());
  EXPECT_STREQ("", unknown->GetAt(0));

  // cells stop at column 4 although five are described
  EXPECT_EQ(4, report->GetMaxColumnID());
  EXPECT_STREQ("12", report->GetCell(0, "QuantityOnHand"));
  EXPECT_STREQ("", report->GetCell(1, "ValueOnHand"));
  // The row holds its cells for columns 1, 2 and 4 and nothing for the gap. A position within a
  // row is therefore not a column id.
  EXPECT_EQ(3, report->GetRow(0)->GetSize());
}

TEST_F(QbReportTest, ErrorReplyGivesAnEmptyReport) {
  qb_.answer(reply("GeneralSummaryReportQueryRs", "statusCode=\"3250\" statusSeverity=\"Error\" statusMessage=\"no\""));
  std::unique_ptr<CQbReport> report(qb_.QueryInventoryValuationSummary(&day_, "Assembly"));
  // A refused query gives a report object with nothing in it, not null. The status code is what
  // tells a refusal from a report without rows.
  ASSERT_NE(nullptr, report);
  EXPECT_EQ(0, report->GetRowCount());
  EXPECT_EQ(0, report->GetNumColumns());
  EXPECT_EQ(0, report->GetMaxColumnID());
  EXPECT_EQ(-1, report->GetColumnIndex("ValueOnHand"));
  // The array has one entry per row, so with no rows it is empty, but it is still an object the
  // caller must delete.
  std::unique_ptr<CStringArray> column(report->GetColumn(1));
  EXPECT_EQ(0, column->GetSize());
  EXPECT_EQ(3250, qb_.GetStatusCode());

  CQbReport never_loaded;
  // A loaded report finds the empty type at position 0. One that was never loaded has no positions
  // at all, so the same lookup gives -1.
  EXPECT_EQ(-1, never_loaded.GetColumnIndex(""));
  EXPECT_EQ(nullptr, never_loaded.GetRow(0));
}

TEST_F(QbReportTest, ColumnsDescribedOutOfOrderAndRowsWithoutRowData) {
  qb_.answer(reply("GeneralSummaryReportQueryRs", scripted::kOk,
                   "<ReportRet><NumColumns>2</NumColumns>" + col(3, "ValueOnHand") + col(1, "Blank") +
                       "<ReportData><DataRow rowNumber=\"1\"><ColData colID=\"3\" value=\"9\" /></DataRow>"
                       "</ReportData></ReportRet>"));
  std::unique_ptr<CQbReport> report(qb_.QueryInventoryValuationSummary(&day_, "Inventory"));
  ASSERT_NE(nullptr, report);
  EXPECT_EQ(2, report->GetNumColumns());
  // inserting id 1 in front of id 3 moves it up, as the array insert does
  EXPECT_EQ(1, report->GetColumnIndex("Blank"));
  // Storing id 3 first puts ValueOnHand at position 3 with empty entries at 0 to 2. Inserting
  // Blank at position 1 then pushes it to 4, so here the index differs from the column id.
  EXPECT_EQ(4, report->GetColumnIndex("ValueOnHand"));
  ASSERT_EQ(1, report->GetRowCount());
  // A data row without RowData still counts as a row and has an empty value.
  EXPECT_STREQ("", report->GetRowValue(0));
}

TEST_F(QbReportTest, TransportFailureGivesNoReport) {
  qb_.fail("Error = 80040402, Unexpected error.\n");
  // A failure of the transport itself is thrown, unlike an error status inside a reply, which is
  // returned with an empty report. Callers need to handle both.
  EXPECT_THROW(qb_.QueryInventoryValuationSummary(&day_, "Inventory"), CQbException);
}
