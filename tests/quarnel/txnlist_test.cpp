// The dated transaction list: date order with same-day arrival order, the
// pending flag, stored build values, and the build lookups.
#include "Quarnel/txnlist.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/testenv.h"

namespace {

// Appends a transaction record to the list that owns it, as a query would.
CQbObject* AddRecord(CQbObjectList& records, const char* type, const char* txnId, const char* date,
                     const char* pending = nullptr) {
  CQbObject* pRecord = new CQbObject;
  pRecord->SetType(type);
  pRecord->Add("TxnID", txnId);
  // A null date leaves the TxnDate field out altogether, which is how a test makes an undated
  // record; passing empty text would still add the field.
  if (date != nullptr) pRecord->Add("TxnDate", date);
  if (pending != nullptr) pRecord->Add("IsPending", pending);
  records.Add(pRecord);
  return pRecord;
}

// A data extension as a reply carries it on a transaction.
void AddDataExt(CQbObject* pRecord, const char* owner, const char* name, const char* value) {
  // The four parts are nested under one DataExtRet field, so owner, name and value of one
  // extension stay together. The tests vary the owner and the value to see which extensions count.
  CQbFieldList* pParts = new CQbFieldList;
  pParts->Add("OwnerID", owner);
  pParts->Add("DataExtName", name);
  pParts->Add("DataExtType", "STR255TYPE");
  pParts->Add("DataExtValue", value);
  pRecord->Add("DataExtRet", pParts);
}

class TxnListTest : public ::testing::Test {
 protected:
  testenv::ScopedEnv env_;  // dates are read in local time
  // Fixture members are destroyed after the locals of a test body, so the entries of a list
  // declared in a test can reach these records through m_pRecord for as long as that list exists.
  CQbObjectList records_;
};

// Both batches arrive out of date order, so the second has to be merged into the first instead of
// appended. T0 goes to the front and T4 to the end; T2b shares 2 March with T2a but came later, so
// it lands right behind it.
TEST_F(TxnListTest, KeepsDateOrderAndArrivalOrderWithinADay) {
  CTxnList list;
  AddRecord(records_, "Bill", "T3", "2024-03-03");
  AddRecord(records_, "Bill", "T1", "2024-03-01");
  AddRecord(records_, "Bill", "T2a", "2024-03-02");
  EXPECT_EQ(3, list.AddTxns(TXN_BILL, &records_));

  CQbObjectList later;
  AddRecord(later, "Check", "T2b", "2024-03-02");
  AddRecord(later, "Check", "T0", "2024-02-29");
  AddRecord(later, "Check", "T4", "2024-03-04");
  list.AddTxns(TXN_CHECK, &later);

  const char* const expected[] = {"T0", "T1", "T2a", "T2b", "T3", "T4"};
  ASSERT_EQ(6, list.GetSize());
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(expected[i], list.GetAt(i)->m_pRecord->GetString("TxnID"));
  }
  EXPECT_EQ(CTime(2024, 3, 2, 0, 0, 0), list.GetAt(3)->m_date);
  // Index 3 is T2b and index 2 is T2a: neighbours of one day that still carry the type code of the
  // AddTxns call that brought each of them in.
  EXPECT_EQ(TXN_CHECK, list.GetAt(3)->m_nType);
  EXPECT_EQ(TXN_BILL, list.GetAt(2)->m_nType);
}

TEST_F(TxnListTest, SameDayEntriesKeepTheOrderOfTheirLists) {
  // The day's list: invoices, then sales receipts, credit memos,
  // adjustments, builds, all of one date.
  const int types[] = {TXN_INVOICE, TXN_SALES_RECEIPT, TXN_CREDIT_MEMO, TXN_INVENTORY_ADJUSTMENT, TXN_BUILD_ASSEMBLY};
  CQbObjectList lists[5];
  CTxnList list;
  for (int t = 0; t < 5; t++) {
    // Every record here has the same type text, so the m_nType checked below can only come from
    // the code passed to AddTxns.
    AddRecord(lists[t], "Txn", "first", "2024-05-10");
    AddRecord(lists[t], "Txn", "second", "2024-05-10");
    list.AddTxns(types[t], &lists[t]);
  }
  ASSERT_EQ(10, list.GetSize());
  for (int i = 0; i < 10; i++) {
    SCOPED_TRACE(i);
    // With two entries per list, i / 2 gives the list and i % 2 the place within it. Entry 7 is
    // the "second" record of list 3, the adjustments.
    EXPECT_EQ(types[i / 2], list.GetAt(i)->m_nType);
    EXPECT_STREQ(i % 2 ? "second" : "first", list.GetAt(i)->m_pRecord->GetString("TxnID"));
  }
}

TEST_F(TxnListTest, PendingEntriesAreKeptAndFlagged) {
  CTxnList list;
  struct {
    const char* pending;
    BOOL flagged;
  } const cases[] = {{"true", 1}, {"TRUE", 1}, {"1", 1}, {"false", 0}, {"0", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pending ? c.pending : "(absent)");
    // All six records share one id and one date, and the final size of 6 shows that none is
    // dropped as a duplicate. The flag is read from the returned entry, so its position in the
    // list does not matter.
    CTxn* pTxn = list.AddTxn(TXN_INVOICE, AddRecord(records_, "Invoice", "T", "2024-01-05", c.pending));
    ASSERT_NE(nullptr, pTxn);
    EXPECT_EQ(c.flagged, pTxn->m_bPending);
  }
  EXPECT_EQ(6, list.GetSize());
}

TEST_F(TxnListTest, UndatedRecordSortsFirst) {
  CTxnList list;
  list.AddTxn(TXN_BILL, AddRecord(records_, "Bill", "dated", "2024-01-05"));
  // Added last but expected at index 0: the missing date decides the place, not the arrival.
  list.AddTxn(TXN_BILL, AddRecord(records_, "Bill", "undated", nullptr));
  ASSERT_EQ(2, list.GetSize());
  EXPECT_STREQ("undated", list.GetAt(0)->m_pRecord->GetString("TxnID"));
  // A null record yields a null entry and leaves the list as it was, hence the size of 2 checked
  // again below.
  EXPECT_EQ(nullptr, list.AddTxn(TXN_BILL, nullptr));
  EXPECT_EQ(2, list.GetSize());
}

TEST_F(TxnListTest, BuildsTakeOnlyTheirOwnStoredValue) {
  CQbObject* pOwn = AddRecord(records_, "BuildAssembly", "B1", "2024-01-02");
  AddDataExt(pOwn, QB_OWNER_ID, "BuildValue", "12.500000");
  CQbObject* pOther = AddRecord(records_, "BuildAssembly", "B2", "2024-01-03");
  AddDataExt(pOther, "{11111111-2222-3333-4444-555555555555}", "BuildValue", "99.000000");
  CQbObject* pLower = AddRecord(records_, "BuildAssembly", "B3", "2024-01-04");
  AddDataExt(pLower, "{04c1726a-9530-49e2-927f-91f5477ce3d0}", "BuildValue", "7.000000");
  AddRecord(records_, "BuildAssembly", "B4", "2024-01-05");

  CTxnList list;
  ASSERT_EQ(4, list.AddTxns(TXN_BUILD_ASSEMBLY, &records_));
  struct {
    const char* id;
    BOOL known;
    float value;
  } const expected[] = {
      {"B1", 1, 12.5f},  // our own owner id
      {"B2", 0, 0},      // another program's extension of the same name
      {"B3", 0, 0},      // owner ids match exactly, case included
      {"B4", 0, 0},      // never valued
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    CTxn* pTxn = list.FindBuild(e.id);
    // A build without a usable stored value is still found. A caller must therefore test
    // m_bBuildValueKnown, not the returned pointer, before using m_fBuildValue.
    ASSERT_NE(nullptr, pTxn);
    EXPECT_EQ(e.known, pTxn->m_bBuildValueKnown);
    // The zeros in the table only fill the column for unknown builds; what m_fBuildValue holds for
    // those is not checked.
    if (e.known) {
      EXPECT_FLOAT_EQ(e.value, pTxn->m_fBuildValue);
    }
  }
}

TEST_F(TxnListTest, StoredValueIsReadOnlyForBuilds) {
  CQbObject* pBill = AddRecord(records_, "Bill", "T1", "2024-01-02");
  // This is the same extension that gives B1 its value in the test above, so the type code passed
  // to AddTxns is all that keeps it from being read.
  AddDataExt(pBill, QB_OWNER_ID, "BuildValue", "12.500000");
  CTxnList list;
  list.AddTxns(TXN_BILL, &records_);
  EXPECT_FALSE(list.GetAt(0)->m_bBuildValueKnown);
  // Not a build, so not found as one.
  EXPECT_EQ(nullptr, list.FindBuild("T1"));
}

TEST_F(TxnListTest, FindBuildMatchesIdExactlyAndTakesTheFirst) {
  CTxnList list;
  CQbObjectList builds;
  CQbObject* pFirst = AddRecord(builds, "BuildAssembly", "AB-1", "2024-01-02");
  AddRecord(builds, "BuildAssembly", "AB-1", "2024-01-03");
  list.AddTxns(TXN_BUILD_ASSEMBLY, &builds);

  ASSERT_NE(nullptr, list.FindBuild("AB-1"));
  // Both entries answer to AB-1, so only the record pointer tells them apart: the one of 2 January
  // stands first in the list.
  EXPECT_EQ(pFirst, list.FindBuild("AB-1")->m_pRecord);
  EXPECT_EQ(nullptr, list.FindBuild("ab-1"));
  EXPECT_EQ(nullptr, list.FindBuild("AB-"));
}

TEST_F(TxnListTest, AllBuildsValuedPassesOverPendingBuilds) {
  CTxnList empty;
  EXPECT_TRUE(empty.AllBuildsValued());

  CTxnList list;
  CTxn* pPending = list.AddTxn(TXN_BUILD_ASSEMBLY, AddRecord(records_, "BuildAssembly", "P", "2024-01-02", "true"));
  // The only build is pending and has no value, yet the answer is true: pending builds do not
  // count against it.
  EXPECT_TRUE(list.AllBuildsValued());

  CTxn* pOpen = list.AddTxn(TXN_BUILD_ASSEMBLY, AddRecord(records_, "BuildAssembly", "O", "2024-01-02"));
  EXPECT_FALSE(list.AllBuildsValued());
  // Value and flag are set by hand on the entry inside the list. The next call sees them, so the
  // answer follows the entries' current state.
  pOpen->m_fBuildValue = 30;
  pOpen->m_bBuildValueKnown = 1;
  EXPECT_TRUE(list.AllBuildsValued());
  // The pending build is still unvalued, so the true above came from passing over it and not from
  // marking it as known.
  EXPECT_FALSE(pPending->m_bBuildValueKnown);
}

TEST(Txn, DisplayNamesOfTheTypeCodes) {
  // The codes are written as plain numbers, which pins the numeric values themselves. 0 and 109
  // lie outside the run of 101 to 108 and must give an empty string, not null, since EXPECT_STREQ
  // tells the two apart.
  struct {
    int type;
    const char* name;
  } const cases[] = {
      {101, "Build Assembly"},
      {102, "Sales Receipt"},
      {103, "Invoice"},
      {104, "Bill"},
      {105, "Item Receipt"},
      {106, "Inventory Adjustment"},
      {107, ""},  // credit memos have no name
      {108, "Check"},
      {0, ""},
      {109, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CTxn txn(c.type, nullptr);
    EXPECT_STREQ(c.name, txn.TxnTypeName());
  }
}

}  // namespace
