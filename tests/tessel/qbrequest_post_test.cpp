// Writes against a scripted transport: inventory value adjustments and their
// splitting, macro numbering, record add/modify and transaction delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testenv.h"
#include "tests/tessel/test_text.h"
#include "tests/tessel/scripted_transport.h"

using scripted::envelope;
using scripted::reply;

namespace {

// `count` lines of 20-byte item names and 8-byte values (124 estimated bytes each).
void make_lines(int count, CStringArray& items, CStringArray& values) {
  // Both formats have a fixed width: i = 7 gives "Item 000000000000007" (5 + 15 bytes) and
  // "00000007". Because the lines cost the same, the splitting tests can state the cut as a line
  // count; changing a width moves the expected chunk sizes.
  for (int i = 0; i < count; ++i) {
    CString item, value;
    item.Format("Item %015d", i);
    value.Format("%08d", i);
    items.Add(item);
    values.Add(value);
  }
}

std::string adjustment_ok() {
  return reply("InventoryAdjustmentAddRs", scripted::kOk,
               "<InventoryAdjustmentRet><TxnID>1-1</TxnID></InventoryAdjustmentRet>");
}

class QbPostTest : public scripted::TransportTest {
 protected:
  // One second before midnight: TxnDate carries the day alone, so a time rounded up or moved
  // forward would show as 2011-01-06.
  CTime day_{2011, 1, 5, 23, 59, 59};
};

}  // namespace

TEST_F(QbPostTest, AdjustmentTextHoldsHeaderAndLinesEscaped) {
  CStringArray items, values;
  items.Add("Bolts & Nuts");
  values.Add("27.00");
  items.Add("<Washer>");
  values.Add("0.00");
  qb_.answer(adjustment_ok());
  // The class is passed before the customer, yet CustomerRef is written before ClassRef. Both are
  // strings, so swapped arguments would compile and show up only in the text compared below.
  EXPECT_TRUE(
      qb_.SendInventoryAdjustmentAdd(day_, "Cost of Goods Sold", "East", "Acme & Co", "FIFO valuation", items, values));
  ASSERT_EQ(1u, qb_.requests().size());
  EXPECT_EQ(envelope("<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd>"
                     "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2011-01-05</TxnDate>"
                     "<CustomerRef><FullName>Acme &amp; Co</FullName></CustomerRef>"
                     "<ClassRef><FullName>East</FullName></ClassRef><Memo>FIFO valuation</Memo>"
                     "<InventoryAdjustmentLineAdd><ItemRef><FullName>Bolts &amp; Nuts</FullName></ItemRef>"
                     "<ValueAdjustment><NewValue>27.00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
                     "<InventoryAdjustmentLineAdd><ItemRef><FullName>&lt;Washer&gt;</FullName></ItemRef>"
                     "<ValueAdjustment><NewValue>0.00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
                     "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>"),
            qb_.requests()[0]);
}

// Null and empty differ for the memo but not for the class and customer: an empty memo still
// writes its element, a null one writes nothing. The two dates are the first and last second of
// one day and must give the same TxnDate.
TEST_F(QbPostTest, OptionalHeaderPartsAndTheTimeOfDay) {
  CStringArray items, values;
  items.Add("Widget");
  values.Add("1.00");
  struct {
    const char* what;
    CTime date;
    const char* class_name;
    const char* customer;
    const char* memo;
    std::string header;
  } const cases[] = {
      // empty memo is an empty element; empty class and customer are left out
      {"empty texts", CTime(2011, 1, 5, 0, 0, 0), "", "", "",
       "<AccountRef><FullName>COGS</FullName></AccountRef><TxnDate>2011-01-05</TxnDate><Memo></Memo>"},
      // null memo, class and customer: none of them
      {"nulls", CTime(2011, 1, 5, 23, 59, 59), nullptr, nullptr, nullptr,
       "<AccountRef><FullName>COGS</FullName></AccountRef><TxnDate>2011-01-05</TxnDate>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(adjustment_ok());
    qb.SendInventoryAdjustmentAdd(c.date, "COGS", c.class_name, c.customer, c.memo, items, values);
    EXPECT_EQ(envelope("<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd>" + c.header +
                       "<InventoryAdjustmentLineAdd><ItemRef><FullName>Widget</FullName></ItemRef>"
                       "<ValueAdjustment><NewValue>1.00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
                       "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>"),
              qb.requests().at(0));
  }
}

// A chunk is closed by the line that takes its estimate over the limit, and that line stays in it.
// At 124 bytes a line, 82 lines come to 10168 and the chunk stays open, while the 83rd makes 10292
// and ends it. So 200 lines split into 83, 83 and the remaining 34.
TEST_F(QbPostTest, LongLineListsAreCutByTheirEstimatedSize) {
  struct {
    const char* what;
    int lines;
    std::vector<int> chunks;
  } const cases[] = {
      {"200 lines", 200, {83, 83, 34}},
      {"83 lines fit one", 83, {83}},
      {"84 lines", 84, {83, 1}},
      {"one line", 1, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    for (size_t i = 0; i < c.chunks.size(); ++i) qb.answer(adjustment_ok());
    CStringArray items, values;
    make_lines(c.lines, items, values);
    EXPECT_TRUE(qb.AddValueAdjustments(day_, "COGS", nullptr, nullptr, "FIFO valuation", items, values));
    // With exactly 83 lines the chunk closes on the last one, and a further empty request would
    // fail this count. It has to be an ASSERT because the loop below indexes the requests by
    // chunk.
    ASSERT_EQ(c.chunks.size(), qb.requests().size());
    // Index of the line that should open the current chunk: 0, 83 and 166 for the 200-line case.
    // Its name is looked up in that request, so a line dropped at a cut is noticed.
    int first = 0;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      const std::string& request = qb.requests()[i];
      EXPECT_EQ(c.chunks[i], count_of(request, "<InventoryAdjustmentLineAdd>"));
      EXPECT_EQ(1, count_of(request, "<Memo>FIFO valuation</Memo>"));
      // lines keep their order across the chunks
      CString item;
      item.Format("Item %015d", first);
      EXPECT_NE(std::string::npos, request.find("<FullName>" + std::string(item) + "</FullName>"));
      first += c.chunks[i];
    }
  }
}

TEST_F(QbPostTest, EstimateCountsUnescapedBytesAndAnOversizedLineClosesItsChunk) {
  // 20-byte names holding "&": escaping does not change where the cut falls
  CStringArray items, values;
  make_lines(84, items, values);
  for (int i = 0; i < items.GetSize(); ++i) items.SetAt(i, "&" + items.GetAt(i).Mid(1));
  qb_.answer(adjustment_ok());
  qb_.answer(adjustment_ok());
  EXPECT_TRUE(qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, items, values));
  ASSERT_EQ(2u, qb_.requests().size());
  EXPECT_EQ(83, count_of(qb_.requests()[0], "<InventoryAdjustmentLineAdd>"));

  // a line too long on its own: posted alone after one short line, then the rest
  scripted::Transport qb(env_.root().c_str());
  CStringArray big_items, big_values;
  big_items.Add("short");
  big_values.Add("1.00");
  // This line alone is larger than a full chunk. The chunk is not closed ahead of it: it joins the
  // short line and then ends the chunk, giving 2 lines in the first request and 1 in the second.
  big_items.Add(CString('x', 11000));
  big_values.Add("2.00");
  big_items.Add("after");
  big_values.Add("3.00");
  for (int i = 0; i < 2; ++i) qb.answer(adjustment_ok());
  EXPECT_TRUE(qb.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, big_items, big_values));
  ASSERT_EQ(2u, qb.requests().size());
  EXPECT_EQ(2, count_of(qb.requests()[0], "<InventoryAdjustmentLineAdd>"));
  EXPECT_EQ(1, count_of(qb.requests()[1], "<FullName>after</FullName>"));
}

// Emptiness is looked at before length: no items with two values is TRUE though the counts differ,
// while three against two is FALSE. Neither outcome posts a request, so TRUE does not prove that
// something was sent.
TEST_F(QbPostTest, LineArrayChecks) {
  CStringArray none, two, three;
  two.Add("1");
  two.Add("2");
  three.Append(two);
  three.Add("3");
  EXPECT_TRUE(qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, none, two));
  EXPECT_TRUE(qb_.SendInventoryAdjustmentAdd(day_, "COGS", nullptr, nullptr, nullptr, two, none));
  EXPECT_FALSE(qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, three, two));
  EXPECT_FALSE(qb_.SendInventoryAdjustmentAdd(day_, "COGS", nullptr, nullptr, nullptr, three, two));
  EXPECT_TRUE(qb_.requests().empty());
}

// The counter moves on by one for a request sent while a pair is registered. The first call has no
// pair and sends a plain element; the next three take 0, 1 and 2.
TEST_F(QbPostTest, MacroNumbersRunOnAcrossCallsAndClears) {
  CStringArray items, values;
  items.Add("Widget");
  values.Add("1.00");
  for (int i = 0; i < 4; ++i) qb_.answer(adjustment_ok());
  // no pair registered: no defMacro and no number used up
  qb_.SendInventoryAdjustmentAdd(day_, "COGS", nullptr, nullptr, nullptr, items, values);
  qb_.AddMacroPair("TxnID", "first");
  qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, items, values);
  qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, items, values);
  // Clearing drops the pairs but leaves the counter alone. If it restarted, the last request would
  // define TxnID:0 a second time.
  qb_.ClearMacroPairs();
  qb_.AddMacroPair("TxnID", "second");
  qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, nullptr, items, values);
  ASSERT_EQ(4u, qb_.requests().size());
  const char* expected[] = {"<InventoryAdjustmentAdd>", "<InventoryAdjustmentAdd defMacro=\"TxnID:0\">",
                            "<InventoryAdjustmentAdd defMacro=\"TxnID:1\">",
                            "<InventoryAdjustmentAdd defMacro=\"TxnID:2\">"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(std::string::npos, qb_.requests()[i].find(expected[i]));
    EXPECT_EQ(std::string::npos, qb_.requests()[i].find("first"));  // values are never sent
  }
}

// The 200 lines make chunks of 83, 83 and 34. The first is accepted, the second is refused and
// ends the call with an exception, and the third stays unsent, leaving its answer in the queue. A
// caller that catches the exception must reckon with the first 83 lines having been accepted
// already.
TEST_F(QbPostTest, RefusedChunkThrowsItsStatusMessageAndStopsTheRest) {
  CStringArray items, values;
  make_lines(200, items, values);
  qb_.answer(adjustment_ok());
  qb_.answer(reply("InventoryAdjustmentAddRs",
                   "statusCode=\"3140\" statusSeverity=\"Error\" statusMessage=\"Invalid reference &quot;x&quot;\""));
  qb_.answer(adjustment_ok());
  try {
    qb_.AddValueAdjustments(day_, "COGS", nullptr, nullptr, "FIFO valuation", items, values);
    FAIL() << "no exception";
  } catch (CQbException e) {
    EXPECT_STREQ("Invalid reference \"x\"", e.GetErrorMessage());
  }
  EXPECT_EQ(2u, qb_.requests().size());
  EXPECT_EQ(1u, qb_.unanswered());

  // an informational status is a refusal too; without statusCode it is success
  scripted::Transport qb(env_.root().c_str());
  // This reply has a code but no message, so the exception carries an empty text.
  qb.answer(reply("InventoryAdjustmentAddRs", "statusCode=\"1\""));
  qb.answer(reply("InventoryAdjustmentAddRs", "statusSeverity=\"Info\""));
  CStringArray one, value;
  one.Add("Widget");
  value.Add("1.00");
  try {
    qb.SendInventoryAdjustmentAdd(day_, "COGS", nullptr, nullptr, nullptr, one, value);
    FAIL() << "no exception";
  } catch (CQbException e) {
    EXPECT_STREQ("", e.GetErrorMessage());
  }
  EXPECT_TRUE(qb.SendInventoryAdjustmentAdd(day_, "COGS", nullptr, nullptr, nullptr, one, value));
}

// Request and record element are both built from the type: ItemInventory gives ItemInventoryModRq
// around ItemInventoryMod. Unlike an adjustment, a refused record does not throw; its code is left
// in GetStatusCode, which the caller has to read.
TEST_F(QbPostTest, RecordRequestsAreNamedFromTheRecordType) {
  CQbObject item;
  item.SetType("ItemInventory");
  item.Add("ListID", "80000004-1");
  item.Add("SalesDesc", "a<b");
  CQbFieldList* parts = new CQbFieldList;
  parts->Add("OwnerID", "0");
  parts->Add("DataExtName", "Colour");
  parts->Add("DataExtValue", "red");
  item.Add("DataExtRet", parts);  // data extensions of a record are never sent back
  qb_.answer(reply("ItemInventoryModRs", "statusCode=\"3200\" statusMessage=\"stale\""));
  qb_.ModObject(&item);
  EXPECT_EQ(envelope("<ItemInventoryModRq requestID=\"8888\"><ItemInventoryMod><ListID>80000004-1</ListID>"
                     "<SalesDesc>a&lt;b</SalesDesc></ItemInventoryMod></ItemInventoryModRq>"),
            qb_.requests().at(0));
  EXPECT_EQ(3200, qb_.GetStatusCode());

  qb_.answer(reply("ItemInventoryAddRs", scripted::kOk));
  // A name passed in replaces the outer element alone; the inner one still follows the record's
  // type.
  qb_.AddObject("MyAddRq", &item);
  EXPECT_EQ(envelope("<MyAddRq requestID=\"8888\"><ItemInventoryAdd><ListID>80000004-1</ListID>"
                     "<SalesDesc>a&lt;b</SalesDesc></ItemInventoryAdd></MyAddRq>"),
            qb_.requests().at(1));

  qb_.ModObject("X", nullptr);
  EXPECT_EQ(2u, qb_.requests().size());
}

// Records go out one to a request, in list order, until a reply has a status code other than 0.
// Nothing is thrown: the refused record is kept for GetFailedObject and its code for
// GetStatusCode. Name repeats the type, so the request text shows which record was sent.
TEST_F(QbPostTest, RecordListsStopAtTheRefusedRecord) {
  CQbObjectList list;
  const char* types[] = {"Customer", "Vendor", "Customer"};
  for (const char* type : types) {
    CQbObject* record = new CQbObject;
    record->SetType(type);
    record->Add("Name", type);
    list.Add(record);
  }
  struct {
    const char* what;
    // AddObjects is overloaded; this member type picks the form that takes the list alone and
    // derives the request name itself.
    void (CQbRequestBase::*send)(CQbObjectList*);
    const char* second;  // the second request
  } const cases[] = {
      // the request name comes from the first record, each element from its own
      {"add", &CQbRequestBase::AddObjects,
       "<CustomerAddRq requestID=\"8888\"><VendorAdd><Name>Vendor</Name></VendorAdd></CustomerAddRq>"},
      {"mod", &CQbRequestBase::ModObjects,
       "<CustomerModRq requestID=\"8888\"><VendorMod><Name>Vendor</Name></VendorMod></CustomerModRq>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(reply("CustomerRs", "statusSeverity=\"Info\""));  // no statusCode: going on
    qb.answer(reply("CustomerRs", "statusCode=\"3100\" statusMessage=\"dup\""));
    // This third answer stays queued, so a run that went on past the refusal would show as a third
    // request.
    qb.answer(reply("CustomerRs", scripted::kOk));
    (qb.*c.send)(&list);
    ASSERT_EQ(2u, qb.requests().size());
    EXPECT_EQ(envelope(c.second), qb.requests()[1]);
    EXPECT_EQ(list.GetAt(1), qb.GetFailedObject());
    EXPECT_EQ(3100, qb.GetStatusCode());
  }

  // all accepted: every record sent, the failed record keeps its older value
  qb_.answer(reply("CustomerAddRs", "statusCode=\"1\""));  // even an informational code stops it
  qb_.AddObjects("CustomerAddRq", &list);
  EXPECT_EQ(list.GetAt(0), qb_.GetFailedObject());
  for (int i = 0; i < 3; ++i) qb_.answer(reply("CustomerModRs", scripted::kOk));
  qb_.ModObjects(&list);
  // One request from the stopped add and three from the complete mod. The failed record still
  // points at index 0 after that complete run, so on its own it does not tell whether the last
  // call failed.
  EXPECT_EQ(4u, qb_.requests().size());
  EXPECT_EQ(list.GetAt(0), qb_.GetFailedObject());

  // An empty list has no first record to take the request name from; it and a null list send
  // nothing.
  CQbObjectList empty;
  qb_.ModObjects(&empty);
  qb_.AddObjects("CustomerAddRq", nullptr);
  EXPECT_EQ(4u, qb_.requests().size());
}

// A missing status code counts as not deleted, the opposite of an adjustment, where it passes as
// success. A refusal gives FALSE and no exception, so the caller has to look at the result.
TEST_F(QbPostTest, DeleteTxnIsTrueOnlyForStatusZero) {
  struct {
    const char* what;
    std::string reply;
    BOOL deleted;
  } const cases[] = {
      {"status 0", reply("TxnDelRs", scripted::kOk), TRUE},
      {"refused", reply("TxnDelRs", "statusCode=\"3120\" statusMessage=\"not found\""), FALSE},
      {"no status", reply("TxnDelRs", "statusSeverity=\"Info\""), FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted::Transport qb(env_.root().c_str());
    qb.answer(c.reply);
    EXPECT_EQ(c.deleted, qb.DeleteTxn("2F-1294200000", "InventoryAdjustment"));
    EXPECT_EQ(envelope("<TxnDelRq requestID=\"1688\"><TxnDelType>InventoryAdjustment</TxnDelType>"
                       "<TxnID>2F-1294200000</TxnID></TxnDelRq>"),
              qb.requests().at(0));
  }
}
