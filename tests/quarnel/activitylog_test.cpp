// The activity log: created afresh by the first run after the program
// starts and appended to by later runs, and the exact lines of its dumps of
// sales, receipts, adjustments, builds, value-adjustment groups and new item
// values, read from records as QuickBooks returns them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Quarnel/quarneldoc.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

// Records of one type parsed from reply text: "<InvoiceRet>...</InvoiceRet>...".
CQbObjectList* Records(const char* retName, const std::string& rets) {
  // The records are wrapped in a minimal successful reply. retName must match the element name
  // used in rets, since FindAll picks the records out by that name.
  const std::string reply = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><QueryRs statusCode=\"0\">" + rets +
                            "</QueryRs></QBXMLMsgsRs></QBXML>";
  CQbResponse response(reply.c_str());
  CQbObjectList* list = new CQbObjectList;
  // CPtrArray does not delete what its pointers refer to, so the unique_ptr frees just the array.
  // The nodes belong to the parsed reply, which must therefore outlive the loop.
  std::unique_ptr<CPtrArray> elements(response.FindAll(retName));
  for (INT_PTR i = 0; i < elements->GetSize(); i++) {
    CQbObject* record = new CQbObject;
    // CPtrArray hands back void*, so the cast alone says what type the elements have.
    record->LoadFromElement(static_cast<XERCES_CPP_NAMESPACE::DOMNode*>(elements->GetAt(i)));
    list->Add(record);
  }
  return list;  // the records hold copies; the reply may go
}

// Gives each test its own environment and document, and reads the log back from disk by its path.
class ActivityLogTest : public ::testing::Test {
 protected:
  ActivityLogTest() : doc_(new CQuarnelDoc) {}
  // Worked out from the current document at each call, so it still holds after a test replaces
  // doc_.
  std::string LogPath() { return quarneltest::on_disk(doc_->GetDataFolder()) + "/activity.txt"; }
  // The document still has the log open when tests call this, so the comparisons pass only if
  // LogLine's text reaches the file without waiting for a close.
  std::string Log() { return testenv::read_file(LogPath()); }

  // Declared before doc_ so that it is set up first and torn down last: the document is created
  // and destroyed inside this environment.
  testenv::ScopedEnv env_;
  std::unique_ptr<CQuarnelDoc> doc_;
};

}  // namespace

TEST_F(ActivityLogTest, FirstRunStartsTheLogAndLaterRunsAppend) {
  // Old content is planted so that starting afresh can be told from appending: if the first open
  // appended, this line would show up in the final text.
  testenv::write_file(LogPath(), "an old log from an earlier start of the program\n");
  doc_->LogLine("before any run\n");  // the log is not open yet: nothing
  EXPECT_FALSE(doc_->IsLogOn());
  doc_->OpenActivityLog();
  EXPECT_TRUE(doc_->IsLogOn());
  doc_->LogLine("run %d\n", 1);
  // A second open on the same document must keep what is there; truncating here would lose "run
  // 1".
  doc_->OpenActivityLog();  // the next run
  doc_->LogLine("run %d\n", 2);
  EXPECT_EQ("run 1\nrun 2\n", Log());

  // the program starts again
  doc_.reset(new CQuarnelDoc);
  // The new document stands for a new start of the program. Its first open empties the file again,
  // so runs 1 and 2 are gone and just "run 3" is left.
  doc_->OpenActivityLog();
  doc_->LogLine("run %d\n", 3);
  EXPECT_EQ("run 3\n", Log());
}

TEST_F(ActivityLogTest, FailedWritesAreIgnored) {
  doc_->OpenActivityLog();
  doc_->LogLine("written\n");
  // the disk fills up
  const int disk = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  // Writes to /dev/full fail with "no space left". The dup2 below puts it under the log's existing
  // descriptor number, so the document goes on using its handle unaware of the change.
  ASSERT_LE(0, disk);
  ::dup2(disk, static_cast<int>(reinterpret_cast<intptr_t>(doc_->m_fileLog.m_hFile)));
  ::close(disk);
  EXPECT_NO_THROW(doc_->LogLine("lost %d\n", 1));
  // A failed write must not switch logging off either.
  EXPECT_TRUE(doc_->IsLogOn());
  // The path still names the real file, which holds what was written before the descriptor was
  // swapped.
  EXPECT_EQ("written\n", Log());
}

TEST_F(ActivityLogTest, DaySales) {
  // Covers a plain line, a line with no quantity and a line nested in a group, then an invoice
  // with neither customer nor lines. The group's own name, Set, is not logged, while its member
  // Gadget is.
  std::unique_ptr<CQbObjectList> invoices(
      Records("InvoiceRet",
              "<InvoiceRet><RefNumber>71</RefNumber><CustomerRef><FullName>Acme</FullName></CustomerRef>"
              "<InvoiceLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>4</Quantity></InvoiceLineRet>"
              "<InvoiceLineRet><ItemRef><FullName>Labour</FullName></ItemRef></InvoiceLineRet>"
              "<InvoiceLineGroupRet><ItemGroupRef><FullName>Set</FullName></ItemGroupRef>"
              "<InvoiceLineRet><ItemRef><FullName>Gadget</FullName></ItemRef><Quantity>1.5</Quantity></InvoiceLineRet>"
              "</InvoiceLineGroupRet></InvoiceRet>"
              "<InvoiceRet><RefNumber>72</RefNumber></InvoiceRet>"));
  std::unique_ptr<CQbObjectList> receipts(new CQbObjectList);
  std::unique_ptr<CQbObjectList> memos(Records(
      "CreditMemoRet", "<CreditMemoRet><RefNumber>C1</RefNumber><CustomerRef><FullName>Bee</FullName></CustomerRef>"
                       "<CreditMemoLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>2</Quantity>"
                       "</CreditMemoLineRet></CreditMemoRet>"));
  doc_->OpenActivityLog();
  doc_->LogDaySales(invoices.get(), receipts.get(), memos.get());
  // no dashes for the empty sales receipts; a line without quantity shows 0
  EXPECT_EQ("------------------\n"
            "-- Invoice #71 for customer Acme :\n"
            "Widget 4.000000\n"
            "Labour 0.000000\n"
            "Gadget 1.500000\n"
            "-- Invoice #72 for customer  :\n"
            "------------------\n"
            "-- Credit Memo #C1 for customer Bee :\n"
            "Widget 2.000000\n",
            Log());
}

TEST_F(ActivityLogTest, PeriodReceiptsAdjustmentsAndBuilds) {
  // LogPeriodReceipts takes no arguments and reads the document's members, so these must be set
  // before the call. The cost column is the line's whole amount, 25.00 for 10 Widgets, not a unit
  // cost. The line without an item is skipped, and the grouped Gear is listed like any other.
  doc_->m_pBills =
      Records("BillRet",
              "<BillRet><RefNumber>B1</RefNumber><TxnDate>2010-01-04</TxnDate>"
              "<ItemLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>10</Quantity><Amount>25.00</Amount>"
              "</ItemLineRet>"
              "<ItemLineRet><ItemRef><FullName>Gadget</FullName></ItemRef><Amount>7.00</Amount></ItemLineRet>"
              "<ItemLineRet><Desc>no item</Desc></ItemLineRet>"
              "<ItemGroupLineRet><ItemGroupRef><FullName>Set</FullName></ItemGroupRef>"
              "<ItemLineRet><ItemRef><FullName>Gear</FullName></ItemRef><Quantity>3</Quantity><Amount>6</Amount>"
              "</ItemLineRet></ItemGroupLineRet></BillRet>");
  // only expense lines: no lines at all, but the dashes stay
  doc_->m_pItemReceipts =
      Records("ItemReceiptRet", "<ItemReceiptRet><RefNumber>R1</RefNumber><TxnDate>2010-01-05</TxnDate>"
                                "<ExpenseLineRet><Amount>10</Amount></ExpenseLineRet></ItemReceiptRet>");
  // An empty list adds nothing, not even dashes, unlike the item receipts above, whose one record
  // has no item lines.
  doc_->m_pChecks = new CQbObjectList;
  std::unique_ptr<CQbObjectList> adjustments(Records(
      "InventoryAdjustmentRet", "<InventoryAdjustmentRet><RefNumber>A1</RefNumber><TxnDate>2010-01-06</TxnDate>"
                                "<InventoryAdjustmentLineRet><ItemRef><FullName>Widget</FullName></ItemRef>"
                                "<QuantityDifference>-2</QuantityDifference><ValueDifference>-5</ValueDifference>"
                                "</InventoryAdjustmentLineRet></InventoryAdjustmentRet>"));
  // The assembly is logged first with the quantity built, then each component with the quantity
  // needed.
  doc_->m_pBuilds =
      Records("BuildAssemblyRet",
              "<BuildAssemblyRet><RefNumber>K1</RefNumber><TxnDate>2010-01-07</TxnDate>"
              "<ItemInventoryAssemblyRef><FullName>Kit</FullName></ItemInventoryAssemblyRef>"
              "<QuantityToBuild>2</QuantityToBuild>"
              "<ComponentItemLineRet><ItemRef><FullName>Widget</FullName></ItemRef><QuantityNeeded>4</QuantityNeeded>"
              "</ComponentItemLineRet></BuildAssemblyRet>");

  doc_->OpenActivityLog();
  doc_->LogPeriodReceipts();
  doc_->LogInventoryAdjustments(adjustments.get());
  doc_->LogBuilds();
  // a receipt line without quantity shows -1
  EXPECT_EQ("---------------------\n"
            "Bill # : B1\n"
            "Date : 2010-01-04\n"
            "Item Qty Cost\n"
            "Widget 10.000000 25.000000\n"
            "Gadget -1.000000 7.000000\n"
            "Gear 3.000000 6.000000\n"
            "---------------------\n"
            "---------------------\n"
            "Inventory Adjustment # : A1\n"
            "Date : 2010-01-06\n"
            "Item Qty Cost\n"
            "Widget -2.000000 -5.000000\n"
            "---------------------\n"
            "Build # : K1\n"
            "Date : 2010-01-07\n"
            "Item Qty\n"
            "Kit 2.000000\n"
            "Widget 4.000000\n",
            Log());
}

TEST_F(ActivityLogTest, ValueAdjustmentGroupsAndNewItemValues) {
  // names and values run in parallel: entry i of one belongs to entry i of the other. Values are
  // text and are logged as given, "94.00", whereas the numeric 100 below comes out as 100.000000.
  CStringArray names, values, none;
  names.Add("Widget");
  values.Add("94.00");
  names.Add("Gadget");
  values.Add("12.50");
  CQuarnelItemList items;
  CQuarnelItem* complete = new CQuarnelItem;
  complete->m_strName = "Widget";
  complete->m_fOnHandValue = 100;
  complete->m_strCogsAccount = "Cost of Goods Sold";
  items.Add(complete);
  // Has a quantity of 3 in QuickBooks but is given no lots to cover it, so its log line carries a
  // message in place of a value and account.
  CQuarnelItem* short_of_lots = new CQuarnelItem;
  short_of_lots->m_strName = "Gadget";
  short_of_lots->m_fQbQty = 3;
  items.Add(short_of_lots);

  doc_->OpenActivityLog();
  // An empty customer still prints the "for customer" ending, while the null passed in the next
  // call leaves it out.
  doc_->LogValueAdjustment("Cost of Goods Sold", "", names, values);  // a sale without customer
  doc_->LogValueAdjustment("Inventory Asset", nullptr, names, values);
  doc_->LogValueAdjustment("Inventory Asset", nullptr, none, none);  // empty group: nothing
  doc_->LogNewItemValues(&items);
  // A null list logs nothing, so the "New item value" heading appears just once below.
  doc_->LogNewItemValues(nullptr);
  EXPECT_EQ("-- Value adjust account Cost of Goods Sold for customer \n"
            "Item NewValue\n"
            "Widget 94.00\n"
            "Gadget 12.50\n"
            "-- Value adjust account Inventory Asset\n"
            "Item NewValue\n"
            "Widget 94.00\n"
            "Gadget 12.50\n"
            "-- New item value\n"
            "Item Cost Account\n"
            "Widget 100.000000 Cost of Goods Sold\n"
            "Gadget cannot find all item receipts\n",
            Log());
}
