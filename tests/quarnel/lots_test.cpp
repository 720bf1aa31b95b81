// Receipt lots: the walk from the newest receiving transaction back, which
// lines become lots and at what amount, and the opening lots priced at
// QuickBooks' valuation of the day before the start date.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarnel/itempo.h"
#include "Quarnel/quarneldoc.h"
#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"
#include "Quarnel/txnlist.h"
#include "tests/quarnel/quarnel_test_support.h"
#include "tests/support/testenv.h"

namespace {

struct LineSpec {
  const char* item;
  const char* qty;
  const char* amount;  // null: no amount element
};

// A receiving record held in memory, as a period query would return it.
CQbObject* Receipt(const char* type, const char* date, const char* ref, std::initializer_list<LineSpec> lines,
                   const char* lineName = "ItemLineRet", const char* qtyName = "Quantity",
                   const char* amountName = "Amount") {
  CQbObject* record = new CQbObject;
  record->SetType(type);
  record->Add("RefNumber", ref);
  record->Add("TxnDate", date);
  for (const LineSpec& l : lines) {
    CQbFieldList* c = new CQbFieldList;
    c->AddRef("ItemRef", "FullName", l.item);
    c->Add(qtyName, l.qty);
    if (l.amount != nullptr) c->Add(amountName, l.amount);
    record->Add(lineName, c);
  }
  return record;
}

class ReceiptLots : public ::testing::Test {
 protected:
  ReceiptLots() { doc_.m_pTxns = new CTxnList; }
  ~ReceiptLots() override {
    delete doc_.m_pTxns;
    doc_.m_pTxns = nullptr;
    delete doc_.m_pOpeningItems;
    doc_.m_pOpeningItems = nullptr;
    delete doc_.m_pOpeningAssemblies;
    doc_.m_pOpeningAssemblies = nullptr;
  }

  CTxn* AddTxn(int type, CQbObject* record) {
    records_.Add(record);
    return doc_.m_pTxns->AddTxn(type, record);
  }

  CQuarnelItem* AddItem(const char* name, float onHand) {
    CQuarnelItem* item = new CQuarnelItem;
    item->m_strName = name;
    item->m_fQbQty = onHand;
    items_.Add(item);
    return item;
  }

  void Walk(int month, int day, const char* kind = QUARNEL_KIND_INVENTORY) {
    const CTime end(2024, month, day, 23, 59, 59);
    doc_.CollectReceiptLots(&items_, &end, kind);
  }

  testenv::ScopedEnv env_;
  CQuarnelDoc doc_;
  CQbObjectList records_;
  CQuarnelItemList items_;
};

}  // namespace

TEST_F(ReceiptLots, ReceiptsUpToTheValuedDayAreLotsNewestFirst) {
  AddTxn(TXN_BILL, Receipt("Bill", "2024-03-01", "B-1", {{"Widget", "2", "4.00"}}));
  AddTxn(TXN_ITEM_RECEIPT, Receipt("ItemReceipt", "2024-03-02", "R-1", {{"Widget", "2", "6.00"}}));
  AddTxn(TXN_BILL, Receipt("Bill", "2024-03-03", "B-2", {{"Widget", "2", "10.00"}}));
  CQuarnelItem* widget = AddItem("Widget", 3);

  // The bill of the day after is no lot; of the day itself it is.
  Walk(3, 2);
  ASSERT_EQ(2, widget->m_pLots->GetSize());
  CItemPO* newest = widget->m_pLots->GetAt(0);
  EXPECT_STREQ("Item Receipt", newest->m_strTxnType);
  EXPECT_STREQ("R-1", newest->m_strRefNumber);
  EXPECT_FLOAT_EQ(3, newest->m_fUnitCost);
  EXPECT_FLOAT_EQ(2, newest->m_fQty);
  EXPECT_STREQ("Bill", widget->m_pLots->GetAt(1)->m_strTxnType);
  EXPECT_FLOAT_EQ(1, widget->m_pLots->GetAt(1)->m_fQty);
  // 2 @ 3.00 + 1 @ 2.00
  EXPECT_FLOAT_EQ(8, widget->m_fOnHandValue);
  EXPECT_TRUE(widget->IsComplete());
}

TEST_F(ReceiptLots, WhichLinesAreLotsAndAtWhatAmount) {
  // Stock-in adjustments are lots at their value difference; stock-out
  // lines, zero quantities and lines of other items are not.
  AddTxn(TXN_INVENTORY_ADJUSTMENT,
         Receipt("InventoryAdjustment", "2024-03-02", "A-1",
                 {{"Widget", "3", "9.00"}, {"Widget", "-2", "-4.00"}, {"Widget", "0", "1.00"}},
                 "InventoryAdjustmentLineRet", "QuantityDifference", "ValueDifference"));
  // Lines inside a group count like top-level lines; two lines of one item
  // are two lots in line order; a line without an amount costs nothing.
  CQbObject* check = Receipt("Check", "2024-03-01", "C-7", {{"Widget", "1", "5.00"}, {"Gadget", "2", nullptr}});
  CQbFieldList* inGroup = new CQbFieldList;
  CQbFieldList* line = new CQbFieldList;
  line->AddRef("ItemRef", "FullName", "Widget");
  line->Add("Quantity", "1");
  line->Add("Amount", "7.00");
  inGroup->Add("ItemLineRet", line);
  check->Add("ItemGroupLineRet", inGroup);
  check->Add("ItemGroupLineRet", "");
  AddTxn(TXN_CHECK, check);
  CQuarnelItem* widget = AddItem("Widget", 5);
  CQuarnelItem* gadget = AddItem("Gadget", 2);

  Walk(3, 2);
  ASSERT_EQ(3, widget->m_pLots->GetSize());
  EXPECT_STREQ("Inventory Adjustment", widget->m_pLots->GetAt(0)->m_strTxnType);
  EXPECT_FLOAT_EQ(3, widget->m_pLots->GetAt(0)->m_fUnitCost);
  EXPECT_FLOAT_EQ(5, widget->m_pLots->GetAt(1)->m_fUnitCost);
  EXPECT_FLOAT_EQ(7, widget->m_pLots->GetAt(2)->m_fUnitCost);
  EXPECT_FLOAT_EQ(9 + 5 + 7, widget->m_fOnHandValue);
  ASSERT_EQ(1, gadget->m_pLots->GetSize());
  EXPECT_FLOAT_EQ(0, gadget->m_fOnHandValue);
  EXPECT_TRUE(gadget->IsComplete());
}

TEST_F(ReceiptLots, ExchangeRateAppliesOnlyWithMulticurrency) {
  struct Case {
    const char* what;
    int multiCurrency;
    const char* rate;  // null: the record carries none
    float value;
  };
  const Case cases[] = {
      {"foreign bill", 1, "1.25", 125},
      {"rate 0 counts as 1", 1, "0", 100},
      {"no rate: home currency", 1, nullptr, 100},
      {"multicurrency off: rate not read", 0, "1.25", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQbObject* bill = Receipt("Bill", "2024-03-01", "B-9", {{"Widget", "10", "100.00"}});
    if (c.rate != nullptr) bill->Add("ExchangeRate", c.rate);
    CTxnList txns;
    txns.AddTxn(TXN_BILL, bill);
    records_.Add(bill);
    CTxnList* saved = doc_.m_pTxns;
    doc_.m_pTxns = &txns;
    doc_.m_bMultiCurrency = c.multiCurrency;
    CQuarnelItemList items;
    CQuarnelItem* widget = new CQuarnelItem;
    widget->m_strName = "Widget";
    widget->m_fQbQty = 10;
    items.Add(widget);
    const CTime end(2024, 3, 1, 23, 59, 59);
    doc_.CollectReceiptLots(&items, &end, QUARNEL_KIND_INVENTORY);
    doc_.m_pTxns = saved;
    EXPECT_FLOAT_EQ(c.value, widget->m_fOnHandValue);
  }
}

TEST_F(ReceiptLots, OnlyValuedBuildsThatAreNotPendingAreLots) {
  doc_.SetEdition("QB_Premier");
  auto build = [](const char* ref, const char* date, const char* pending) {
    CQbObject* b = new CQbObject;
    b->SetType("BuildAssembly");
    b->Add("TxnID", ref);
    CQbFieldList* assembly = new CQbFieldList;
    assembly->Add("FullName", "Kit");
    b->Add("ItemInventoryAssemblyRef", assembly);
    b->Add("TxnDate", date);
    b->Add("RefNumber", ref);
    b->Add("IsPending", pending);
    b->Add("QuantityToBuild", "2");
    return b;
  };
  CTxn* valued = AddTxn(TXN_BUILD_ASSEMBLY, build("K-1", "2024-03-01", "false"));
  valued->m_fBuildValue = 7;
  valued->m_bBuildValueKnown = 1;
  AddTxn(TXN_BUILD_ASSEMBLY, build("K-2", "2024-03-02", "false"));
  CTxn* pending = AddTxn(TXN_BUILD_ASSEMBLY, build("K-3", "2024-03-02", "true"));
  pending->m_fBuildValue = 100;
  pending->m_bBuildValueKnown = 1;
  CQuarnelItem* kit = AddItem("Kit", 6);

  Walk(3, 2, QUARNEL_KIND_ASSEMBLY);
  ASSERT_EQ(1, kit->m_pLots->GetSize());
  EXPECT_STREQ("Build Assembly", kit->m_pLots->GetAt(0)->m_strTxnType);
  EXPECT_STREQ("K-1", kit->m_pLots->GetAt(0)->m_strRefNumber);
  EXPECT_FLOAT_EQ(3.5f, kit->m_pLots->GetAt(0)->m_fUnitCost);
  EXPECT_FLOAT_EQ(7, kit->m_fOnHandValue);
  EXPECT_FALSE(kit->IsComplete());
}

// The assembly list is walked once more after every build pass; an assembly
// still short of lots used to be offered the same lots again and count them
// twice.
TEST_F(ReceiptLots, WalkingAgainDoesNotCountLotsTwice) {
  AddTxn(TXN_INVENTORY_ADJUSTMENT, Receipt("InventoryAdjustment", "2024-03-01", "A-1", {{"Kit", "4", "8.00"}},
                                           "InventoryAdjustmentLineRet", "QuantityDifference", "ValueDifference"));
  CQuarnelItem* kit = AddItem("Kit", 10);
  for (int walk = 1; walk <= 3; walk++) {
    SCOPED_TRACE(walk);
    Walk(3, 2, QUARNEL_KIND_ASSEMBLY);
    EXPECT_EQ(1, kit->m_pLots->GetSize());
    EXPECT_FLOAT_EQ(4, kit->m_fLotQty);
    EXPECT_FLOAT_EQ(8, kit->m_fOnHandValue);
  }
}

TEST_F(ReceiptLots, StockFromBeforeTheStartGetsAnOpeningLot) {
  // QuickBooks holds 8 Widgets worth 16.00 at the end of February; the
  // period (from March 1) brings in none.
  const std::string qbw = testcompany::make_company_from(env_, "fifo_opening_stock_before_start.xml");
  auto doc = quarneltest::open_doc(qbw);
  doc->m_pStartDate = new CTime(2024, 3, 1, 0, 0, 0);
  doc->m_pTxns = new CTxnList;
  CQuarnelItemList items;
  CQuarnelItem* widget = new CQuarnelItem;
  widget->m_strName = "Widget";
  widget->m_fQbQty = 5;
  items.Add(widget);
  CQuarnelItem* gadget = new CQuarnelItem;
  gadget->m_strName = "Gadget";
  gadget->m_fQbQty = 3;
  items.Add(gadget);

  const CTime end(2024, 3, 5, 23, 59, 59);
  doc->CollectReceiptLots(&items, &end, QUARNEL_KIND_INVENTORY);

  ASSERT_EQ(1, widget->m_pLots->GetSize());
  CItemPO* lot = widget->m_pLots->GetAt(0);
  EXPECT_STREQ("Before FIFO", lot->m_strTxnType);
  EXPECT_STREQ("", lot->m_strRefNumber);
  EXPECT_EQ(CTime(2024, 2, 29, 0, 0, 0), lot->m_date);
  EXPECT_FLOAT_EQ(5, lot->m_fQty);
  EXPECT_FLOAT_EQ(2, lot->m_fUnitCost);
  EXPECT_FLOAT_EQ(10, widget->m_fOnHandValue);
  EXPECT_TRUE(widget->IsComplete());
  // Nothing in the opening valuation: no lot, and the item stays short.
  EXPECT_EQ(0, gadget->m_pLots->GetSize());
  EXPECT_FALSE(gadget->IsComplete());
  delete doc->m_pTxns;
  doc->m_pTxns = nullptr;
  delete doc->m_pOpeningItems;
  doc->m_pOpeningItems = nullptr;
}
