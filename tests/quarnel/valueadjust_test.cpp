// Adjustment groups on their own: how an item's gap between its FIFO and
// QuickBooks values is shared out over the day's consuming lines, which
// lines take part, and the new-value texts a group posts. Figures are worked
// by hand.
#include "Quarnel/valueadjust.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarnel/quarnelitem.h"
#include "Quarnel/quarnelitemlist.h"

namespace {

// One transaction line as a reply gives it.
struct Line {
  const char* element;
  const char* item;
  const char* qtyElement;
  const char* qty;
  const char* className;  // null: no ClassRef
};

// Owns the line fields and hands them out as the array the engine reads.
class Lines {
 public:
  explicit Lines(std::initializer_list<Line> lines) {
    for (const Line& l : lines) {
      CQbFieldList* children = new CQbFieldList;
      children->AddRef("ItemRef", "FullName", l.item);
      if (l.qty != nullptr) children->Add(l.qtyElement, l.qty);
      if (l.className != nullptr) children->AddRef("ClassRef", "FullName", l.className);
      fields_.emplace_back(new CQbField(l.element, children));
      array_.Add(fields_.back().get());
    }
  }
  CPtrArray* get() { return &array_; }

 private:
  std::vector<std::unique_ptr<CQbField>> fields_;
  CPtrArray array_;
};

// An item on hand and covered by its lots, with the day's figures.
CQuarnelItem* AddItem(CQuarnelItemList& list, const char* name, float qbValue, float fifoValue, float used,
                      const char* cogs = "Cost of Goods Sold") {
  CQuarnelItem* item = new CQuarnelItem;
  item->m_strName = name;
  item->m_fQbQty = 5;
  item->m_fLotQty = 5;
  item->m_fQbValue = qbValue;
  item->m_fOnHandValue = fifoValue;
  item->m_fUsedQty = used;
  item->m_strCogsAccount = cogs;
  list.Add(item);
  return item;
}

std::vector<std::pair<CString, CString>> Posted(CValueAdjustList& group) {
  CStringArray names;
  CStringArray values;
  group.ToArrays(names, values);
  std::vector<std::pair<CString, CString>> lines;
  for (INT_PTR i = 0; i < names.GetSize(); i++) lines.emplace_back(names.GetAt(i), values.GetAt(i));
  return lines;
}

}  // namespace

TEST(ValueAdjustList, TwoInvoicesShareTheGapInProportion) {
  // Used 10, FIFO 100, QuickBooks 90: 4 units carry 4.00 of the gap, 6
  // units the other 6.00, so the second invoice lands on the FIFO value.
  CQuarnelItemList items;
  AddItem(items, "Widget", 90, 100, 10);
  Lines first({{"InvoiceLineRet", "Widget", "Quantity", "4", nullptr}});
  Lines second({{"InvoiceLineRet", "Widget", "Quantity", "6", nullptr}});

  CValueAdjustList one;
  one.AddSaleLineChanges(FALSE, &items, "Cost of Goods Sold", "", first.get());
  CValueAdjustList two;
  two.AddSaleLineChanges(FALSE, &items, "Cost of Goods Sold", "", second.get());

  ASSERT_EQ(1u, Posted(one).size());
  EXPECT_STREQ("94.00", Posted(one)[0].second);
  EXPECT_FLOAT_EQ(90, one.GetAt(0)->m_fValueBefore);
  ASSERT_EQ(1u, Posted(two).size());
  EXPECT_STREQ("100.00", Posted(two)[0].second);
  EXPECT_FLOAT_EQ(94, two.GetAt(0)->m_fValueBefore);
  EXPECT_FLOAT_EQ(100, items.GetAt(0)->m_fNewValue);
}

TEST(ValueAdjustList, ChangeOfOneLineByKind) {
  struct Case {
    const char* what;
    BOOL credit;
    Line line;
    float gap, used;
    int entries;
    float change;  // worked by hand
  };
  const Case cases[] = {
      // 2 of 5 used units came back: the return takes 2/5 of the gap out.
      {"credit memo line", TRUE, {"CreditMemoLineRet", "Widget", "Quantity", "2", nullptr}, 10, 5, 1, -4},
      {"sale line", FALSE, {"SalesReceiptLineRet", "Widget", "Quantity", "2", nullptr}, 10, 5, 1, 4},
      {"gap below QuickBooks' value",
       FALSE,
       {"InvoiceLineRet", "Widget", "Quantity", "5", nullptr},
       -7.5f,
       5,
       1,
       -7.5f},
      // A line without a quantity books nothing but still opens the entry.
      {"no quantity", FALSE, {"InvoiceLineRet", "Widget", "Quantity", nullptr, nullptr}, 10, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItemList items;
    AddItem(items, "Widget", 50, 50 + c.gap, c.used);
    Lines lines({c.line});
    CValueAdjustList group;
    group.AddSaleLineChanges(c.credit, &items, "Cost of Goods Sold", "", lines.get());
    ASSERT_EQ(c.entries, group.GetSize());
    EXPECT_FLOAT_EQ(c.change, group.GetAt(0)->m_fChange);
    EXPECT_FLOAT_EQ(50, group.GetAt(0)->m_fValueBefore);
  }
}

TEST(ValueAdjustList, TwoLinesOfOneItemMakeOneEntry) {
  CQuarnelItemList items;
  AddItem(items, "Widget", 90, 100, 10);
  AddItem(items, "Gadget", 20, 10, 2);
  Lines lines({{"InvoiceLineRet", "Widget", "Quantity", "3", nullptr},
               {"InvoiceLineRet", "Gadget", "Quantity", "2", nullptr},
               {"InvoiceLineRet", "Widget", "Quantity", "5", nullptr}});
  CValueAdjustList group;
  group.AddSaleLineChanges(FALSE, &items, "Cost of Goods Sold", "", lines.get());

  // Entries in order of first appearance; Widget's is 3 + 5 units of the
  // gap of 10, from the value it had before its first line.
  const auto posted = Posted(group);
  ASSERT_EQ(2u, posted.size());
  EXPECT_STREQ("Widget", posted[0].first);
  EXPECT_STREQ("98.00", posted[0].second);
  EXPECT_FLOAT_EQ(90, group.GetAt(0)->m_fValueBefore);
  EXPECT_STREQ("Gadget", posted[1].first);
  EXPECT_STREQ("10.00", posted[1].second);
  EXPECT_FLOAT_EQ(8 - 10, group.GetTotalChange());
}

TEST(ValueAdjustList, OnlyLinesOfTheGroupsAccountClassAndReadyItemsBook) {
  struct Case {
    const char* what;
    const char* lineClass;  // null: no ClassRef
    const char* account;
    const char* className;
    float used;
    float lotQty;
    const char* cogs;
    bool books;
  };
  const Case cases[] = {
      {"account and empty class match", nullptr, "Cost of Goods Sold", "", 10, 5, "Cost of Goods Sold", true},
      {"line class matches", "Retail", "Cost of Goods Sold", "Retail", 10, 5, "Cost of Goods Sold", true},
      {"classed line, unclassed group", "Retail", "Cost of Goods Sold", "", 10, 5, "Cost of Goods Sold", false},
      {"unclassed line, classed group", nullptr, "Cost of Goods Sold", "Retail", 10, 5, "Cost of Goods Sold", false},
      {"class differs in case", "retail", "Cost of Goods Sold", "Retail", 10, 5, "Cost of Goods Sold", false},
      {"other account", nullptr, "COGS Parts", "", 10, 5, "Cost of Goods Sold", false},
      // A null account or class stands for none.
      {"null account, item without one", nullptr, nullptr, nullptr, 10, 5, "", true},
      {"nothing used today", nullptr, "Cost of Goods Sold", "", 0, 5, "Cost of Goods Sold", false},
      {"lots do not cover the stock", nullptr, "Cost of Goods Sold", "", 10, 4, "Cost of Goods Sold", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItemList items;
    CQuarnelItem* item = AddItem(items, "Widget", 90, 100, c.used, c.cogs);
    item->m_fLotQty = c.lotQty;
    Lines lines({{"InvoiceLineRet", "Widget", "Quantity", "4", c.lineClass},
                 {"InvoiceLineRet", "Service Call", "Quantity", "1", c.lineClass}});
    CValueAdjustList group;
    group.AddSaleLineChanges(FALSE, &items, c.account, c.className, lines.get());
    EXPECT_EQ(c.books ? 1 : 0, group.GetSize());
    EXPECT_FLOAT_EQ(c.books ? 94 : 0, item->m_fNewValue);
  }
}

TEST(ValueAdjustList, ValueToleranceDecidesWhetherAnItemBooks) {
  // The tolerance is on the FIFO value against QuickBooks' value, both
  // sides of 0.02.
  struct Case {
    float qbValue, fifoValue;
    bool books;
  };
  const Case cases[] = {
      {10.0f, 10.019f, false},
      {10.0f, 10.021f, true},
      {10.019f, 10.0f, false},
      {10.021f, 10.0f, true},
      {0.0f, 0.021f, true},
      // 0.02f lies just under 0.02: no difference.
      {0.02f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.qbValue << " against FIFO " << c.fifoValue);
    CQuarnelItemList items;
    AddItem(items, "Widget", c.qbValue, c.fifoValue, 4);
    Lines lines({{"InvoiceLineRet", "Widget", "Quantity", "4", nullptr}});
    CValueAdjustList group;
    group.AddSaleLineChanges(FALSE, &items, "Cost of Goods Sold", "", lines.get());
    EXPECT_EQ(c.books ? 1 : 0, group.GetSize());
  }
}

TEST(ValueAdjustList, StockOutAdjustmentLinesBookAsSales) {
  CQuarnelItemList items;
  AddItem(items, "Widget", 90, 100, 5);
  Lines lines({{"InventoryAdjustmentLineRet", "Widget", "QuantityDifference", "0", nullptr},
               {"InventoryAdjustmentLineRet", "Widget", "QuantityDifference", "2", nullptr},
               {"InventoryAdjustmentLineRet", "Widget", "QuantityDifference", "-3", nullptr}});
  CValueAdjustList group;
  group.AddAdjustmentLineChanges(&items, lines.get());
  // Only the -3 line: 3 of 5 used units carry 6.00 of the gap of 10.
  ASSERT_EQ(1, group.GetSize());
  EXPECT_FLOAT_EQ(6, group.GetAt(0)->m_fChange);
  EXPECT_STREQ("96.00", Posted(group)[0].second);
}

TEST(ValueAdjustList, BuildChangeAlreadyBookedComesOffTheGap) {
  // An assembly whose build moved 4.00 into it today: of its gap of 10 only
  // 6 is left for the sales.
  CQuarnelItemList items;
  CQuarnelItem* item = AddItem(items, "Kit", 90, 100, 2);
  item->m_fBuildChange = 4;
  item->m_fNewValue = 94;
  item->m_bHasNewValue = 1;
  Lines lines({{"InvoiceLineRet", "Kit", "Quantity", "1", nullptr}});
  CValueAdjustList group;
  group.AddSaleLineChanges(FALSE, &items, "Cost of Goods Sold", "", lines.get());
  ASSERT_EQ(1, group.GetSize());
  EXPECT_FLOAT_EQ(3, group.GetAt(0)->m_fChange);
  EXPECT_STREQ("97.00", Posted(group)[0].second);
}

TEST(ValueAdjustList, GroupLinesAndComponentsBookLikeLines) {
  CQuarnelItemList items;
  AddItem(items, "Widget", 90, 100, 10);
  // A group line holding two invoice lines and something that is none.
  CQbFieldList* inGroup = new CQbFieldList;
  CQbFieldList* a = new CQbFieldList;
  a->AddRef("ItemRef", "FullName", "Widget");
  a->Add("Quantity", "2");
  inGroup->Add("InvoiceLineRet", a);
  CQbFieldList* b = new CQbFieldList;
  b->AddRef("ItemRef", "FullName", "Widget");
  b->Add("Quantity", "3");
  inGroup->Add("InvoiceLineRet", b);
  inGroup->Add("Quantity", "99");
  CQbField group("InvoiceLineGroupRet", inGroup);
  CPtrArray groups;
  groups.Add(&group);

  CValueAdjustList sale;
  sale.AddInvoiceLineChanges(&items, "Cost of Goods Sold", "", &groups);
  ASSERT_EQ(1, sale.GetSize());
  EXPECT_FLOAT_EQ(5, sale.GetAt(0)->m_fChange);

  Lines components({{"ComponentItemLineRet", "Widget", "QuantityNeeded", "5", nullptr}});
  CValueAdjustList build;
  build.AddComponentLineChanges(&items, components.get());
  ASSERT_EQ(1, build.GetSize());
  EXPECT_STREQ("100.00", Posted(build)[0].second);
}

TEST(ValueAdjustList, NullListsAndEntriesKeepTheirFirstValueBefore) {
  CValueAdjustList group;
  Lines lines({{"InvoiceLineRet", "Widget", "Quantity", "4", nullptr}});
  group.AddSaleLineChanges(FALSE, nullptr, "", "", lines.get());
  CQuarnelItemList items;
  AddItem(items, "Widget", 90, 100, 10);
  group.AddSaleLineChanges(FALSE, &items, "", "", nullptr);
  group.AddAdjustmentLineChanges(nullptr, lines.get());
  group.AddComponentLineChanges(&items, nullptr);
  EXPECT_EQ(0, group.GetSize());
  EXPECT_TRUE(Posted(group).empty());

  group.AddValueAdjust("Widget", 12.5f, 1.004f);
  group.AddValueAdjust("Widget", 99, 0.5f);
  group.AddValueAdjust("widget", 3, -1);
  ASSERT_EQ(2, group.GetSize());
  EXPECT_EQ(group.GetAt(0), group.Find("Widget"));
  EXPECT_EQ(nullptr, group.Find("Gadget"));
  const auto posted = Posted(group);
  EXPECT_STREQ("14.00", posted[0].second);
  EXPECT_STREQ("2.00", posted[1].second);
}

TEST(ValueAdjustList, ItemChangeBooksWithoutTheChecks) {
  // Gap 10 over 4 used units: 2 units carry 5.00. No lookup and no start
  // from QuickBooks' value, so the entry starts from the running value 0.
  CQuarnelItemList items;
  CQuarnelItem* widget = AddItem(items, "Widget", 90, 100, 4, "");
  widget->m_fLotQty = 0;
  CValueAdjustList group;
  group.AddItemChange(widget, 2);
  ASSERT_EQ(1, group.GetSize());
  EXPECT_FLOAT_EQ(5, group.GetAt(0)->m_fChange);
  EXPECT_FLOAT_EQ(0, group.GetAt(0)->m_fValueBefore);
  EXPECT_FLOAT_EQ(5, widget->m_fNewValue);

  // An item that used nothing today has no gap to share.
  CQuarnelItem* idle = AddItem(items, "Gadget", 90, 100, 0);
  group.AddItemChange(idle, 2);
  group.AddItemChange(nullptr, 2);
  EXPECT_EQ(1, group.GetSize());
  EXPECT_FLOAT_EQ(0, idle->m_fNewValue);
}
