// The run's CSV report: its folder and file name for one day and for
// several, the exact lines of a section (complete items, "N/A" items,
// negative quantities, lots, quotes inside text cells), a replaced earlier
// report, and a report that cannot be created.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Quarnel/itempo.h"
#include "Quarnel/quarneldoc.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

// Hands the new item to the list and returns the same pointer, so that a test can attach lots to
// an item that is already in its list.
CQuarnelItem* AddItem(CQuarnelItemList& list, const char* name, float qty, float value) {
  CQuarnelItem* item = new CQuarnelItem;
  item->m_strName = name;
  item->m_fQbQty = qty;
  item->m_fQbValue = value;
  list.Add(item);
  return item;
}

// A lot is registered twice: AddLot gives the item its quantity and amount, and m_pLots gets the
// lot object that carries type, number, date and unit cost.
void AddLot(CQuarnelItem* item, const char* type, const char* ref, CTime date, float qty, float cost, float amount) {
  CItemPO* lot = new CItemPO;
  lot->m_strTxnType = type;
  lot->m_strRefNumber = ref;
  lot->m_date = date;
  lot->m_fUnitCost = cost;
  // The amount comes before the quantity here, the reverse of this helper's own parameters. Both
  // are floats, so a swap would still compile.
  item->AddLot(amount, qty, lot);
  item->m_pLots->Add(lot);
}

const char kHeadings[] = "\"(List of items and the list of most recent transactions of their receiving)\"\n\n"
                         "\"Item\",\"Qty\",\"QB Value\",\"FIFO Value\"\n"
                         "\"\",\"\",\"\",\"\",\"Txn Type\",\"Ref Number\",\"Txn Date\",\"Qty\",\"Item Cost\"\n";

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() { doc_.m_strTitle = "Hardware Books"; }
  std::string Folder() { return quarneltest::on_disk(doc_.m_strReportFolder) + "/Hardware Books"; }

  // Declared before doc_, so the document is constructed inside the test environment and destroyed
  // before it ends.
  testenv::ScopedEnv env_;
  CQuarnelDoc doc_;
};

}  // namespace

TEST_F(ReportTest, FileNameHoldsTheFirstAndLastDay) {
  struct Case {
    CTime first, last;
    const char* name;
  };
  const Case cases[] = {
      // one day
      {CTime(2010, 1, 5, 23, 59, 59), CTime(2010, 1, 5, 23, 59, 59), "quarnel20100105.csv"},
      // several days
      {CTime(2010, 1, 5, 23, 59, 59), CTime(2010, 1, 20, 23, 59, 59), "quarnel20100105_20100120.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc_.OpenReport(c.first, c.last)) << doc_.m_strError;
    doc_.m_fileReport.Close();
    EXPECT_EQ(quarneltest::on_disk(doc_.m_strReportFolder) + "/Hardware Books/" + c.name,
              quarneltest::on_disk(doc_.m_strReportPath));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/" + c.name));
  }
}

TEST_F(ReportTest, SectionLines) {
  const CTime day(2010, 1, 5, 23, 59, 59);
  CQuarnelItemList items;
  // complete: 10 on hand from two lots, the newest first
  CQuarnelItem* widget = AddItem(items, "Widget", 10, 27.5f);
  AddLot(widget, "Bill", "B-7", CTime(2010, 1, 4, 0, 0, 0), 6, 3.1f, 18.6f);
  AddLot(widget, "Item Receipt", "", CTime(2009, 12, 30, 0, 0, 0), 8, 2.5f, 20);
  // lots that do not cover the quantity: "N/A" and all its lots
  CQuarnelItem* gadget = AddItem(items, "Gadget \"Big\", red", 5, 40);
  AddLot(gadget, "Before FIFO", "", CTime(2009, 12, 31, 0, 0, 0), 2, 12.5f, 25);
  // negative quantity: "N/A" and no lot lines, even with lots
  CQuarnelItem* part = AddItem(items, "Part", -2, -4);
  CItemPO* lot = new CItemPO;
  lot->m_strTxnType = "Check";
  part->m_pLots->Add(lot);

  ASSERT_TRUE(doc_.OpenReport(day, day)) << doc_.m_strError;
  doc_.WriteReport(&items, day);
  doc_.WriteReport(nullptr, day);  // no assembly list: nothing
  doc_.m_fileReport.Close();

  const std::string expected = std::string("\"FIFO Valuation on 01/05/2010\"\n") + kHeadings +
                               "\"Widget\",10.00,27.50,28.60\n"
                               "\"\",\"\",\"\",\"\",\"Bill\",\"B-7\",2010/01/04,6.00,3.100000\n"
                               "\"\",\"\",\"\",\"\",\"Item Receipt\",\"\",2009/12/30,4.00,2.500000\n"
                               "\"Gadget \"\"Big\"\", red\",5.00,40.00,\"N/A\"\n"
                               "\"\",\"\",\"\",\"\",\"Before FIFO\",\"\",2009/12/31,2.00,12.500000\n"
                               "\"Part\",-2.00,-4.00,\"N/A\"\n"
                               "\n\n\n";
  EXPECT_EQ(expected, testenv::read_file(quarneltest::on_disk(doc_.m_strReportPath)));
}

TEST_F(ReportTest, DoubleQuoteInsideATextCellIsDoubled) {
  // A spreadsheet reads a lone quote inside a quoted cell as the cell's end
  // and shifts the rest of the row; a doubled one is part of the text.
  struct Case {
    const char* what;
    const char* name;
    const char* ref;
    const char* itemLine;
    const char* lotLine;
  };
  const Case cases[] = {
      {"quotes in the name", "Pipe 1/2\" \"Std\"", "B-7", "\"Pipe 1/2\"\" \"\"Std\"\"\",1.00,2.00,2.00\n",
       "\"\",\"\",\"\",\"\",\"Bill\",\"B-7\",2010/01/04,1.00,2.000000\n"},
      {"a name that is one quote", "\"", "B-7", "\"\"\"\",1.00,2.00,2.00\n",
       "\"\",\"\",\"\",\"\",\"Bill\",\"B-7\",2010/01/04,1.00,2.000000\n"},
      {"a quote in the reference number", "Widget", "7\"A", "\"Widget\",1.00,2.00,2.00\n",
       "\"\",\"\",\"\",\"\",\"Bill\",\"7\"\"A\",2010/01/04,1.00,2.000000\n"},
      // commas and other characters stay as they are
      {"no quote", "Nut, hex; 'M6'", "", "\"Nut, hex; 'M6'\",1.00,2.00,2.00\n",
       "\"\",\"\",\"\",\"\",\"Bill\",\"\",2010/01/04,1.00,2.000000\n"},
  };
  const CTime day(2010, 1, 5, 23, 59, 59);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItemList items;
    AddLot(AddItem(items, c.name, 1, 2), "Bill", c.ref, CTime(2010, 1, 4, 0, 0, 0), 1, 2, 2);
    ASSERT_TRUE(doc_.OpenReport(day, day)) << doc_.m_strError;
    doc_.WriteReport(&items, day);
    doc_.m_fileReport.Close();
    const std::string expected =
        std::string("\"FIFO Valuation on 01/05/2010\"\n") + kHeadings + c.itemLine + c.lotLine + "\n\n\n";
    EXPECT_EQ(expected, testenv::read_file(quarneltest::on_disk(doc_.m_strReportPath)));
  }
}

TEST_F(ReportTest, ReplacesAnEarlierReportOfTheSameName) {
  const CTime day(2010, 1, 5, 23, 59, 59);
  std::filesystem::create_directories(Folder());
  // Much longer than the new report, so that an old tail would remain visible if the file were
  // overwritten without being cut to length.
  testenv::write_file(Folder() + "/quarnel20100105.csv", std::string(5000, '#'));
  CQuarnelItemList items;
  AddItem(items, "Widget", 0, 0);
  ASSERT_TRUE(doc_.OpenReport(day, day)) << doc_.m_strError;
  doc_.WriteReport(&items, day);
  doc_.m_fileReport.Close();
  const std::string text = testenv::read_file(Folder() + "/quarnel20100105.csv");
  EXPECT_EQ(std::string::npos, text.find('#'));
  // Position 0 rules out that the new section was appended to the old text.
  EXPECT_EQ(0u, text.find("\"FIFO Valuation on 01/05/2010\"\n"));
}

TEST_F(ReportTest, ReportThatCannotBeCreatedNamesTheFile) {
  const CTime day(2010, 1, 5, 23, 59, 59);
  // a folder stands where the report should be
  std::filesystem::create_directories(Folder() + "/quarnel20100105.csv");
  EXPECT_FALSE(doc_.OpenReport(day, day));
  EXPECT_NE(std::string::npos, std::string(doc_.m_strError).find("quarnel20100105.csv")) << doc_.m_strError;
  EXPECT_LT(doc_.m_strError.GetLength(), 255);
  // A failed open must not leave the file object open, because callers use IsOpen to tell whether
  // there is a report.
  EXPECT_FALSE(doc_.m_fileReport.IsOpen());
}

// The numbers of a section read as printf writes them ("%.2f", and "%2f" for
// the unit cost) for every kind of value: halves that round to the even
// cent, values just off a half, negative values and negative zero, tiny and
// huge ones.
TEST_F(ReportTest, NumbersAreWrittenAsPrintfWritesThem) {
  const float values[] = {0.125f,  0.375f, 2.675f,     1.005f,   -0.001f,     -0.0f,   1e-7f,
                          0.5f,    -2.5f,  123456.79f, 3.1f,     16777217.0f, 1e12f,   -1e15f,
                          0.0049f, 0.015f, 99.995f,    1.0f / 3, 1e-40f,      7.25e9f, -0.125f};
  const CTime day(2010, 1, 5, 23, 59, 59);
  for (float v : values) {
    SCOPED_TRACE(v);
    CQuarnelItemList items;
    CQuarnelItem* item = AddItem(items, "Widget", 1, v);
    AddLot(item, "Bill", "B-7", CTime(2010, 1, 4, 0, 0, 0), 1, v, v);
    CQuarnelItem* short_of_lots = AddItem(items, "Gadget", 5, -v);  // no lots: "N/A"
    ASSERT_TRUE(doc_.OpenReport(day, day)) << doc_.m_strError;
    doc_.WriteReport(&items, day);
    doc_.m_fileReport.Close();
    char line[1024];
    std::string expected = std::string("\"FIFO Valuation on 01/05/2010\"\n") + kHeadings;
    snprintf(line, sizeof line, "\"Widget\",%.2f,%.2f,%.2f\n", 1.0, static_cast<double>(v),
             static_cast<double>(item->m_fOnHandValue));
    expected += line;
    snprintf(line, sizeof line, "\"\",\"\",\"\",\"\",\"Bill\",\"B-7\",2010/01/04,%.2f,%2f\n", 1.0,
             static_cast<double>(v));
    expected += line;
    snprintf(line, sizeof line, "\"Gadget\",%.2f,%.2f,\"N/A\"\n", static_cast<double>(short_of_lots->m_fQbQty),
             static_cast<double>(short_of_lots->m_fQbValue));
    expected += line;
    expected += "\n\n\n";
    EXPECT_EQ(expected, testenv::read_file(quarneltest::on_disk(doc_.m_strReportPath)));
  }
}
