// What building a period's dated transaction list costs: 100,000 bill
// records whose dates fall in random order over ten years, added with
// AddTxns, against the same records already in date order (every entry then
// lands at the end). Prints both times; the aim is well under one second for
// the random order.
#include "Quarnel/txnlist.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const int kRecords = 100000;
const int kDays = 3650;

void FillBills(CQbObjectList& records, const std::vector<int>& days) {
  const CTime first(2015, 1, 1, 0, 0, 0);
  for (size_t i = 0; i < days.size(); i++) {
    CQbObject* pRecord = new CQbObject;
    pRecord->SetType("Bill");
    char id[32];
    std::snprintf(id, sizeof id, "%zX-1700000000", i);
    pRecord->Add("TxnID", id);
    pRecord->Add("TxnDate", first + CTimeSpan(days[i], 12, 0, 0), FALSE);
    records.Add(pRecord);
  }
}

// Seconds to add the records, or a negative value when the list came out of
// order.
double TimeAddTxns(CQbObjectList& records) {
  CTxnList list;
  const auto start = std::chrono::steady_clock::now();
  list.AddTxns(104, &records);
  const auto stop = std::chrono::steady_clock::now();
  for (INT_PTR i = 1; i < list.GetSize(); i++)
    if (list.GetAt(i)->m_date < list.GetAt(i - 1)->m_date) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main() {
  setenv("TZ", "UTC", 1);
  tzset();

  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> day(0, kDays - 1);
  std::vector<int> days(kRecords);
  for (int& d : days) d = day(random);

  CQbObjectList shuffled;
  FillBills(shuffled, days);
  std::sort(days.begin(), days.end());
  CQbObjectList ordered;
  FillBills(ordered, days);

  const double dShuffled = TimeAddTxns(shuffled);
  const double dOrdered = TimeAddTxns(ordered);
  if (dShuffled < 0 || dOrdered < 0) {
    std::printf("txnlist: list out of date order\n");
    return 1;
  }
  std::printf("txnlist: %d entries in random date order: %.3f s\n", kRecords, dShuffled);
  std::printf("txnlist: %d entries in date order:        %.3f s\n", kRecords, dOrdered);
  return 0;
}
