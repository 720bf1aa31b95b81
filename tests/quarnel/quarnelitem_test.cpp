// Items, lots and the day's item list: how lots fill the two layers, the
// value tolerance, and the tests the engine asks of a whole list.
#include "Quarnel/quarnelitem.h"

#include <gtest/gtest.h>

#include "Quarnel/itempo.h"
#include "Quarnel/quarnelitemlist.h"

namespace {

struct LotCase {
  const char* what;
  // The item before the lot: on hand N, component C, covered L and the
  // values already in each layer.
  float n, c, l, onHand, component;
  // The lot.
  float amount, qty;
  // Worked by hand.
  float lotInStock, lotQty, onHandAfter, componentAfter;
  bool complete;
};

TEST(QuarnelItemAddLot, FillsOnHandThenComponentLayer) {
  const LotCase cases[] = {
      // Case 1: the whole lot is still in stock.
      {"first lot well inside stock", 10, 0, 0, 0, 0, 30, 4, 4, 4, 30, 0, false},
      {"second lot still inside stock", 10, 5, 4, 30, 0, 20, 5, 5, 9, 50, 0, false},
      // Case 2: tops up stock, the rest of it went into today's builds.
      {"lot straddles the two layers", 10, 5, 8, 40, 0, 20, 4, 2, 12, 50, 10, false},
      {"lot ends exactly at on hand, builds still open", 10, 5, 6, 30, 0, 8, 4, 4, 10, 38, 0, false},
      {"on hand already full, lot wholly to builds", 10, 5, 10, 50, 0, 12, 3, 0, 13, 50, 12, false},
      // Case 3: fills both layers; the rest of the lot is long gone.
      {"lot ends exactly at on hand, no builds", 10, 0, 6, 30, 0, 8, 4, 4, 10, 38, 0, true},
      {"lot larger than what is missing", 10, 0, 6, 30, 0, 30, 6, 4, 10, 50, 0, true},
      {"on hand already full, lot fills builds", 10, 5, 13, 50, 12, 20, 4, 0, 15, 50, 22, true},
      {"one lot covers both layers", 2, 3, 0, 0, 0, 60, 10, 2, 5, 12, 18, true},
      // Negative stock: only the components beyond the shortfall need cover.
      {"negative on hand with builds", -3, 5, 0, 0, 0, 10, 1, 0, 1, 0, 10, false},
      {"negative on hand, builds covered", -3, 5, 1, 0, 10, 30, 3, 0, 2, 0, 20, true},
  };
  for (const LotCase& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItem item;
    item.m_fQbQty = c.n;
    item.m_fComponentQty = c.c;
    item.m_fLotQty = c.l;
    item.m_fOnHandValue = c.onHand;
    item.m_fComponentValue = c.component;
    ASSERT_FALSE(item.IsComplete());
    CItemPO lot;
    item.AddLot(c.amount, c.qty, &lot);
    EXPECT_FLOAT_EQ(c.lotInStock, lot.m_fQty);
    EXPECT_FLOAT_EQ(c.lotQty, item.m_fLotQty);
    EXPECT_FLOAT_EQ(c.onHandAfter, item.m_fOnHandValue);
    EXPECT_FLOAT_EQ(c.componentAfter, item.m_fComponentValue);
    EXPECT_EQ(c.complete, item.IsComplete() != 0);
  }
}

TEST(QuarnelItemAddLot, CompleteItemsTakeNothing) {
  struct {
    const char* what;
    float n, c;
  } const cases[] = {
      {"nothing on hand, nothing built", 0, 0},
      {"negative on hand, nothing built", -4, 0},
      {"negative on hand outweighs builds", -4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItem item;
    item.m_fQbQty = c.n;
    item.m_fComponentQty = c.c;
    EXPECT_TRUE(item.IsComplete());
    // The walk never offers it a lot; one offered anyway changes nothing.
    CItemPO lot;
    item.AddLot(50, 5, &lot);
    EXPECT_FLOAT_EQ(0, lot.m_fQty);
    EXPECT_FLOAT_EQ(0, item.m_fLotQty);
    EXPECT_FLOAT_EQ(0, item.m_fOnHandValue);
    EXPECT_FLOAT_EQ(0, item.m_fComponentValue);
  }
}

TEST(QuarnelItemAddLot, LotsInArrivalOrderBuildTheLayers) {
  // 6 on hand, 4 used by builds; lots arrive newest first.
  CQuarnelItem item;
  item.m_fQbQty = 6;
  item.m_fComponentQty = 4;
  const struct { float amount, qty, inStock; } lots[] = {{15, 3, 3}, {20, 5, 3}, {40, 10, 0}};
  for (const auto& l : lots) {
    CItemPO* pLot = new CItemPO;
    pLot->m_fUnitCost = l.amount / l.qty;
    item.AddLot(l.amount, l.qty, pLot);
    item.m_pLots->Add(pLot);
    EXPECT_FLOAT_EQ(l.inStock, pLot->m_fQty);
  }
  // Stock: 3 at 5 + 3 at 4; builds: 2 at 4 + 2 at 4.
  EXPECT_FLOAT_EQ(27, item.m_fOnHandValue);
  EXPECT_FLOAT_EQ(16, item.m_fComponentValue);
  EXPECT_TRUE(item.IsComplete());
  EXPECT_EQ(3, item.m_pLots->GetSize());
  EXPECT_FLOAT_EQ(4, item.m_pLots->GetAt(2)->m_fUnitCost);
}

TEST(QuarnelItemAddLot, CoverPastWhatTheItemHoldsStopsTheCheckedBuild) {
  // A component need below 0 shrinks the layers under a lot that still fits
  // in stock: 8 of 10 on hand is more than the 6 the item holds in all. A
  // release build takes the lot as it comes.
  CQuarnelItem item;
  item.m_fQbQty = 10;
  item.m_fComponentQty = -4;
  ASSERT_FALSE(item.IsComplete());
  CItemPO lot;
  EXPECT_DEBUG_DEATH(item.AddLot(40, 8, &lot), "Assertion .* failed");
}

TEST(QuarnelItem, ValueToleranceIsJudgedInSinglePrecision) {
  struct {
    const char* what;
    float qbValue, fifo;
    bool differs;
  } const cases[] = {
      {"0.02 stored as float lies just under the bound", 0.02f, 0, false},
      {"same below", 0, 0.02f, false},
      {"0.03 above", 0.03f, 0, true},
      {"0.03 below", 0, 0.03f, true},
      {"0.019", 0.019f, 0, false},
      {"0.021", 0.021f, 0, true},
      {"float rounding at 100 keeps it under", 100.02f, 100, false},
      {"float rounding at 10 lifts it over", 10, 9.98f, true},
      {"equal", 55.5f, 55.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItem item;
    item.m_fQbValue = c.qbValue;
    item.m_fOnHandValue = c.fifo;
    EXPECT_EQ(c.differs, item.ValueDiffers() != 0);
  }

  struct {
    float change;
    bool counts;
  } const changes[] = {{0, false}, {0.02f, false}, {-0.02f, false}, {0.021f, true}, {-0.03f, true}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    CQuarnelItem item;
    item.m_fBuildChange = c.change;
    EXPECT_EQ(c.counts, item.HasBuildChange() != 0);
  }
}

TEST(QuarnelItem, NeedsAdjustmentOnlyWhenStockWasUsedAndValuesDiffer) {
  struct {
    const char* what;
    float qbQty, builtQty, usedQty, qbValue, fifo, buildChange;
    bool needs;
  } const cases[] = {
      {"on hand, used, FIFO differs", 5, 0, 2, 90, 100, 0, true},
      {"nothing used today", 5, 0, 0, 0, 1000, 0, false},
      {"nothing on hand, nothing built", 0, 0, 2, 90, 100, 0, false},
      {"negative on hand, nothing built", -1, 0, 2, 90, 100, 0, false},
      {"nothing on hand, but built today", 0, 3, 2, 0, 0, 5, true},
      {"credit memos outweigh sales", 5, 0, -2, 90, 100, 0, true},
      {"values agree, nothing booked by builds", 5, 0, 2, 100, 100, 0, false},
      {"values agree, builds booked a change", 5, 0, 2, 100, 100, 0.5f, true},
      {"gap within the tolerance", 5, 0, 2, 100.01f, 100, 0.01f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQuarnelItem item;
    item.m_fQbQty = c.qbQty;
    item.m_fBuiltQty = c.builtQty;
    item.m_fUsedQty = c.usedQty;
    item.m_fQbValue = c.qbValue;
    item.m_fOnHandValue = c.fifo;
    item.m_fBuildChange = c.buildChange;
    EXPECT_EQ(c.needs, item.NeedsAdjustment() != 0);
  }
}

// Counts destructions so that the owning lists can be seen to delete.
int g_nDeleted = 0;

struct CountedLot : CItemPO {
  ~CountedLot() override { ++g_nDeleted; }
};

struct CountedItem : CQuarnelItem {
  ~CountedItem() override { ++g_nDeleted; }
};

TEST(QuarnelItemList, DeletesItemsAndTheirLots) {
  g_nDeleted = 0;
  {
    CQuarnelItemList list;
    for (int i = 0; i < 2; i++) {
      CountedItem* pItem = new CountedItem;
      pItem->m_pLots->Add(new CountedLot);
      pItem->m_pLots->Add(new CountedLot);
      list.Add(pItem);
    }
  }
  EXPECT_EQ(6, g_nDeleted);
}

CQuarnelItem* NewItem(CQuarnelItemList& list, const char* name, float qbQty) {
  CQuarnelItem* pItem = new CQuarnelItem;
  pItem->m_strName = name;
  pItem->m_fQbQty = qbQty;
  list.Add(pItem);
  return pItem;
}

TEST(QuarnelItemList, FindMatchesNamesExactly) {
  CQuarnelItemList list;
  CQuarnelItem* pWidget = NewItem(list, "Widget", 1);
  CQuarnelItem* pLower = NewItem(list, "widget", 2);
  NewItem(list, "Widget", 3);  // a later item of the same name is never found
  CQuarnelItem* pSub = NewItem(list, "Parts:Widget", 4);

  EXPECT_EQ(pWidget, list.Find("Widget"));
  EXPECT_EQ(pLower, list.Find("widget"));
  EXPECT_EQ(pSub, list.Find("Parts:Widget"));
  EXPECT_EQ(nullptr, list.Find("Widget "));
  EXPECT_EQ(nullptr, list.Find(""));
}

TEST(QuarnelItemList, EmptyListIsCompleteAndNeedsNothing) {
  CQuarnelItemList list;
  EXPECT_TRUE(list.AllComplete());
  EXPECT_FALSE(list.AnyNeedsAdjustment());
  EXPECT_EQ(0, list.MaxBuildPass());
}

TEST(QuarnelItemList, CompletenessCountsOnlyItemsThatWantLots) {
  CQuarnelItemList list;
  CQuarnelItem* pCovered = NewItem(list, "Covered", 2);
  pCovered->m_fLotQty = 2;
  CQuarnelItem* pBuilt = NewItem(list, "Built today", 5);
  pBuilt->m_bWantLots = 0;
  EXPECT_TRUE(list.AllComplete());

  pBuilt->m_bWantLots = 1;
  EXPECT_FALSE(list.AllComplete());
}

TEST(QuarnelItemList, AnyNeedsAdjustmentFindsOneItem) {
  CQuarnelItemList list;
  NewItem(list, "Quiet", 5);
  CQuarnelItem* pSold = NewItem(list, "Sold", 5);
  EXPECT_FALSE(list.AnyNeedsAdjustment());

  pSold->m_fUsedQty = 1;
  pSold->m_fQbValue = 10;
  pSold->m_fOnHandValue = 12;
  EXPECT_TRUE(list.AnyNeedsAdjustment());
}

TEST(QuarnelItemList, BuildPassesAndSettledFlags) {
  CQuarnelItemList list;
  CQuarnelItem* pA = NewItem(list, "A", 1);
  CQuarnelItem* pB = NewItem(list, "B", 1);
  CQuarnelItem* pC = NewItem(list, "C", 1);
  pB->m_nBuildPass = 2;
  pC->m_nBuildPass = 1;
  EXPECT_EQ(2, list.MaxBuildPass());

  list.SetSettled(1);
  EXPECT_TRUE(pA->m_bSettled && pB->m_bSettled && pC->m_bSettled);
  list.SetSettled(0);

  // A pass valued B's build but not C's; A has no build and settles anyway.
  pB->m_bSettledNext = 1;
  pC->m_bSettledNext = 0;
  list.CommitSettled();
  EXPECT_EQ(1, pA->m_bSettled);
  EXPECT_EQ(1, pB->m_bSettled);
  EXPECT_EQ(0, pC->m_bSettled);
}

}  // namespace
