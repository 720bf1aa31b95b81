// The stored valuation as both programs read it: the progress values of a
// company record, which adjustments are the valuation's own, and how those
// are deleted.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"
#include "tests/tessel/test_text.h"

namespace {

// Drives the valuation's record functions over records built in memory and a transport that only
// replays prepared replies. A deletion test queues its replies first, makes one call, then
// compares the request texts sent, the counts in the result and the ids left in the list. A
// progress test turns name and value pairs into a company record, loads it, and compares the dates
// as local wall-clock text, so the time zone has to be set before any date is made.
struct Stored {
  const char* name;
  const char* value;
};

// A company record holding the given values under the system's owner.
std::unique_ptr<CQbObject> company(const std::vector<Stored>& values) {
  auto record = std::make_unique<CQbObject>();
  record->SetType("Company");
  record->Add("CompanyName", "Widgets");
  // These values go in as fields carrying an owner id and a type, unlike the plain CompanyName
  // above.
  for (const Stored& v : values) record->Add(new CQbField(v.name, v.value, QB_OWNER_ID, "STR255TYPE", ""));
  return record;
}

// The day's adjustments in reply order: ours "A", "C" and "D", another's "B".
std::unique_ptr<CQbObjectList> adjustments() {
  auto list = std::make_unique<CQbObjectList>();
  for (const char* id : {"A", "B", "C", "D"}) {
    CQbObject* record = new CQbObject;
    record->SetType("InventoryAdjustment");
    record->Add("TxnID", id);
    // The id is wrapped in a std::string because comparing two char pointers would compare
    // addresses, not letters.
    record->Add("Memo", std::string(id) == "B" ? "Stock count" : "FIFO valuation");
    list->Add(record);
  }
  return list;
}

std::string deleteOf(const char* id) {
  // The request id is part of the expected text, so a change to how requests are numbered shows up
  // here as a mismatch.
  return scripted::envelope(std::string("<TxnDelRq requestID=\"1688\"><TxnDelType>InventoryAdjustment</TxnDelType>") +
                            "<TxnID>" + id + "</TxnID></TxnDelRq>");
}

std::string ids(CQbObjectList* list) {
  std::string text;
  // Ids are joined in list order, so one string shows both which records are left and their order:
  // losing "D" turns "ABCD" into "ABC".
  for (INT_PTR i = 0; i < list->GetSize(); i++) text += list->GetAt(i)->GetString("TxnID");
  return text;
}

const std::string kRefused = scripted::reply("TxnDelRs", "statusCode=\"3170\" statusMessage=\"closed period\"");
const std::string kDeleted = scripted::reply("TxnDelRs", scripted::kOk);

class QbDeleteOwnTest : public scripted::TransportTest {};

}  // namespace

TEST_F(QbDeleteOwnTest, DeletingEveryOneOfOursGoesOnPastARefusal) {
  auto list = adjustments();
  // Replies are used up in the order queued: "A" is refused, "C" is deleted and "D" is refused
  // with another message. That gives three of ours, two refusals, and a kept message that "D" must
  // not overwrite.
  qb_.answer(kRefused);
  qb_.answer(kDeleted);
  qb_.answer(scripted::reply("TxnDelRs", "statusCode=\"3200\" statusMessage=\"out of date\""));
  CQbDeleteResult result;
  QbDeleteOwnAdjustments(&qb_, list.get(), QB_DELETE_EVERY, result);
  EXPECT_EQ((std::vector<std::string>{deleteOf("A"), deleteOf("C"), deleteOf("D")}), qb_.requests());
  EXPECT_EQ(3, result.nOurs);
  EXPECT_EQ(2, result.nRefused);
  EXPECT_STREQ("closed period", result.strRefused);  // the first refusal's
  EXPECT_EQ("ABCD", ids(list.get()));                // the list is the caller's as it was
}

TEST_F(QbDeleteOwnTest, TakingOursOutStopsAtTheFirstRefusal) {
  auto list = adjustments();
  // Two replies are enough because the call must stop after the second. A third request would find
  // the script empty and throw.
  qb_.answer(kDeleted);
  qb_.answer(kRefused);
  CQbDeleteResult result;
  QbDeleteOwnAdjustments(&qb_, list.get(), QB_TAKE_OUT, result);
  // From the last: "D" goes, "C" is refused and "A" is not tried.
  EXPECT_EQ((std::vector<std::string>{deleteOf("D"), deleteOf("C")}), qb_.requests());
  // Only the adjustments tried are counted: "D" and "C" make 2, although "A" is ours as well.
  EXPECT_EQ(2, result.nOurs);
  EXPECT_EQ(1, result.nRefused);
  EXPECT_STREQ("closed period", result.strRefused);
  // An entry leaves the list only once its deletion was accepted, so the refused "C" stays, along
  // with "A" and "B".
  EXPECT_EQ("ABC", ids(list.get()));
}

TEST_F(QbDeleteOwnTest, TakingOursOutLeavesOnlyAnothersAdjustments) {
  auto list = adjustments();
  for (int i = 0; i < 3; i++) qb_.answer(kDeleted);
  CQbDeleteResult result;
  QbDeleteOwnAdjustments(&qb_, list.get(), QB_TAKE_OUT, result);
  // Working from the last entry means that removing one does not shift the positions of those
  // still to be visited.
  EXPECT_EQ((std::vector<std::string>{deleteOf("D"), deleteOf("C"), deleteOf("A")}), qb_.requests());
  EXPECT_EQ(0, result.nRefused);
  EXPECT_EQ("B", ids(list.get()));
}

TEST(QbProgress, ReadsTheThreeValuesAsTheProgramsHoldThem) {
  // The zone is fixed because the expected texts are local times. The stored -05:00 offsets match
  // its winter time, and on 2011-03-13 it moves to summer time, so 08:00-05:00 is already 09:00
  // local that day.
  testenv::ScopedEnv env("EST5EDT");
  struct Case {
    const char* what;
    std::vector<Stored> values;
    // The expected return value, which follows whether a StartDate value is present, not whether
    // it gives a date: "0" returns true yet leaves the start null.
    bool startHeld;
    const char* start;
    const char* upTo;
    const char* exec;
  } cases[] = {
      {"never valued: no values", {}, false, "null", "null", "null"},
      {"removed: every value \"0\", the start still held",
       {{"StartDate", "0"}, {"LastExecTime", "0"}, {"LastUpToDate", "0"}},
       true,
       "null",
       "null",
       "null"},
      {"started: the day before the start is no valued day",
       {{"StartDate", "2011-03-01T00:00:00-05:00"},
        {"LastExecTime", "2011-03-05T14:30:07-05:00"},
        {"LastUpToDate", "2011-02-28T23:59:59-05:00"}},
       true,
       "2011-03-01 00:00:00",
       "null",
       "2011-03-05 14:30:07"},
      {"the start day itself is a valued day",
       {{"StartDate", "2011-03-01T00:00:00-05:00"}, {"LastUpToDate", "2011-03-01T23:59:59-05:00"}},
       true,
       "2011-03-01 00:00:00",
       "2011-03-01 23:59:59",
       "null"},
      {"the valued day moves to its last second, across the change to summer time",
       {{"StartDate", "2011-03-01T00:00:00-05:00"}, {"LastUpToDate", "2011-03-13T08:00:00-05:00"}},
       true,
       "2011-03-01 00:00:00",
       "2011-03-13 23:59:59",
       "null"},
      {"a valued day with a start of \"0\" has no start to be earlier than",
       {{"StartDate", "0"}, {"LastUpToDate", "2011-02-28T23:59:59-05:00"}},
       true,
       "null",
       "2011-02-28 23:59:59",
       "null"},
      {"a value of another name is no progress",
       {{"LastRunID", "2011-02-28T23:59:59-05:00"}},
       false,
       "null",
       "null",
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = company(c.values);
    // Dates held before are replaced, whatever the record holds.
    CTime* start = new CTime(2000, 1, 1, 0, 0, 0, -1);
    // Every case begins with dates from 2000, so an expected "null" proves that the call cleared
    // the old date rather than left it alone.
    CTime* upTo = new CTime(2000, 1, 1, 23, 59, 59, -1);
    CTime* exec = new CTime(2000, 1, 1, 12, 0, 0, -1);
    // The call changes the pointers themselves, so the deletes below free whatever it left there,
    // null included. The last date is passed by address, which lets a caller pass null when it has
    // no use for it.
    EXPECT_EQ(c.startHeld, QbLoadProgress(record.get(), start, upTo, &exec) != FALSE);
    EXPECT_EQ(c.start, local_parts(start));
    EXPECT_EQ(c.upTo, local_parts(upTo));
    EXPECT_EQ(c.exec, local_parts(exec));
    delete start;
    delete upTo;
    delete exec;
  }
}

TEST(QbProgress, WithoutACompanyRecordNothingIsHeld) {
  testenv::ScopedEnv env;
  CTime* start = new CTime(2011, 3, 1, 0, 0, 0, -1);
  CTime* upTo = new CTime(2011, 3, 2, 23, 59, 59, -1);
  // A missing record still clears both dates held, so a caller can't go on with progress from an
  // earlier load.
  EXPECT_FALSE(QbLoadProgress(nullptr, start, upTo, nullptr));
  EXPECT_EQ(nullptr, start);
  EXPECT_EQ(nullptr, upTo);
}

TEST(QbProgress, AFreshRecordIsReadAgainstTheStartHeld) {
  testenv::ScopedEnv env;
  auto record = company({{"LastUpToDate", "2011-02-28T23:59:59+00:00"}});
  const CTime march1(2011, 3, 1, 0, 0, 0, -1);
  const CTime feb28(2011, 2, 28, 0, 0, 0, -1);
  // The stored moment is one second before March 1 begins, so against that start it reads as no
  // valued day. Against a start of February 28 it falls within the start day and is kept. The
  // caller owns the returned time.
  std::unique_ptr<CTime> before(QbReadUpToDate(record.get(), &march1));
  std::unique_ptr<CTime> same(QbReadUpToDate(record.get(), &feb28));
  EXPECT_EQ("null", local_parts(before.get()));
  EXPECT_EQ("2011-02-28 23:59:59", local_parts(same.get()));
}

TEST(QbOwnAdjustment, OnlyTheExactMemoMarksOne) {
  struct Case {
    const char* memo;  // null: no memo at all
    bool ours;
  } cases[] = {
      {"FIFO valuation", true},
      {"fifo valuation", false},   // letter case
      {"FIFO valuation ", false},  // a trailing blank
      {"FIFO valuation of March", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memo != nullptr ? c.memo : "(no memo)");
    CQbObject record;
    record.SetType("InventoryAdjustment");
    record.Add("TxnID", "1-A");
    // A null memo adds no field at all, which keeps "no memo" apart from the empty memo as input.
    // Neither marks the record as ours.
    if (c.memo != nullptr) record.Add("Memo", c.memo);
    EXPECT_EQ(c.ours, QbIsOwnAdjustment(&record) != FALSE);
  }
}
