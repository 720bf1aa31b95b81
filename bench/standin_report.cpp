// How long the stand-in takes to answer the Inventory Valuation Summary of one
// day while value adjustments are posted between reports, the way a valuation
// run uses it: 1,000 items, 50,000 transactions over a year, the report of each
// of the 365 days in turn after ten NewValue adjustments of that day. Prints the
// median (and the spread) of the time per report.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "qbstandin/company.h"
#include "qbstandin/error.h"
#include "qbstandin/money.h"
#include "qbstandin/report.h"
#include "qbstandin/session.h"
#include "qbstandin/valuation.h"
#include "qbstandin/xml.h"

using namespace qbstandin;

namespace {

constexpr int kItems = 1000;
constexpr int kTransactions = 50000;
constexpr int kDays = 365;
constexpr int kAdjustmentsPerDay = 10;

// The fixed seed makes every run of one build draw the same company and the same adjustments, so
// timings can be compared between runs. Adding, removing or reordering a call to next shifts all
// later draws and so changes the data.
uint32_t g_rng = 20110101;
uint32_t next(uint32_t n) {
  // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat quickly, so
  // eight are dropped before the remainder is taken. n must not be zero, and should stay far below
  // 2^24, the range left after the shift.
  g_rng = g_rng * 1103515245u + 12345u;
  return (g_rng >> 8) % n;
}

std::string day_text(int day) {
  std::tm t{};
  t.tm_year = 111;
  t.tm_mon = 0;
  // The day of the month may run past the end of January: mktime normalizes it, so day 31 becomes
  // January 32 and comes out as 2011-02-01. Day 364 gives 2011-12-31.
  t.tm_mday = 1 + day;
  // Noon keeps a daylight saving shift of an hour from moving the result into a neighbouring date.
  t.tm_hour = 12;
  std::mktime(&t);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &t);
  return text;
}

std::string item_id(int i) {
  char text[32];
  // Item 0 gets 80000100-1290000000 and item 999 gets 800004E7-1290000000, clear of the 80000001
  // used by the account.
  std::snprintf(text, sizeof text, "%X-1290000000", 0x80000100 + i);
  return text;
}
std::string item_name(int i) { return "Item " + std::to_string(1000 + i); }
std::string ref(const char* name, int item) {
  return std::string("<") + name + "><ListID>" + item_id(item) + "</ListID><FullName>" + item_name(item) +
         "</FullName></" + name + ">";
}

void build_company(const std::string& path) {
  auto file = CompanyFile::create(path, Settings{});
  // One transaction spans all 51,001 inserts, so the file is committed once and not per record.
  CompanyFile::Transaction t(*file);
  Record account;
  account.type = "Account";
  account.id = "80000001-1290000000";
  // adjustment_request refers to the account by this full name, so the two texts must stay the
  // same.
  account.full_name = "Cost of Goods Sold";
  account.ret = "<AccountRet><ListID>80000001-1290000000</ListID><Name>Cost of Goods Sold</Name><FullName>Cost of "
                "Goods Sold</FullName><IsActive>true</IsActive><AccountType>CostOfGoodsSold</AccountType></AccountRet>";
  file->insert(account);
  for (int i = 0; i < kItems; ++i) {
    Record r;
    r.type = "ItemInventory";
    r.id = item_id(i);
    r.full_name = item_name(i);
    r.ret = "<ItemInventoryRet><ListID>" + r.id + "</ListID><Name>" + r.full_name + "</Name><FullName>" + r.full_name +
            "</FullName><IsActive>true</IsActive><SalesDesc>Part " + std::to_string(i) +
            "</SalesDesc><SalesPrice>9.95</SalesPrice></ItemInventoryRet>";
    file->insert(r);
  }
  for (int n = 0; n < kTransactions; ++n) {
    Record r;
    // One draw picks the type by cumulative limits: 35% bills, 45% invoices, 10% sales receipts,
    // 5% credit memos and 5% adjustments. A pick of 82, for example, is a sales receipt.
    const uint32_t pick = next(100);
    r.type = pick < 35   ? "Bill"
             : pick < 80 ? "Invoice"
             : pick < 90 ? "SalesReceipt"
             : pick < 95 ? "CreditMemo"
                         : "InventoryAdjustment";
    r.id = std::to_string(0x1000 + n) + "-1290000000";
    // Spreads the transactions evenly in date order, about 137 a day: n = 136 still falls on day
    // 0, n = 137 on day 1, and the last one on day 364. The 64-bit product leaves room for larger
    // constants.
    r.txn_date = day_text(static_cast<int>(static_cast<int64_t>(n) * kDays / kTransactions));
    const int item = static_cast<int>(next(kItems));
    const std::string q = std::to_string(1 + next(9));
    std::string line;
    if (r.type == "Bill") {
      // Bills bring in 5 to 44 pieces while the other types move 1 to 9, so stock tends to grow
      // over the year.
      line = "<ItemLineRet>" + ref("ItemRef", item) + "<Quantity>" + std::to_string(5 + next(40)) +
             "</Quantity><Amount>" + format_money(Money{100 + next(40000)}) + "</Amount></ItemLineRet>";
    } else if (r.type == "InventoryAdjustment") {
      line = "<InventoryAdjustmentLineRet>" + ref("ItemRef", item) + "<QuantityDifference>-" + q +
             "</QuantityDifference></InventoryAdjustmentLineRet>";
    } else {
      // The line element takes its name from the type, as in InvoiceLineRet for an Invoice.
      line =
          "<" + r.type + "LineRet>" + ref("ItemRef", item) + "<Quantity>" + q + "</Quantity></" + r.type + "LineRet>";
    }
    r.ret = "<" + r.type + "Ret><TxnID>" + r.id + "</TxnID><TxnDate>" + r.txn_date + "</TxnDate>" + line + "</" +
            r.type + "Ret>";
    file->insert(r);
  }
  t.commit();
}

std::string envelope(const std::string& request) {
  return "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + request +
         "</QBXMLMsgsRq></QBXML>";
}

// Returns a complete document, already wrapped by envelope. NewValue states the value the item
// should end up with, not a change to it.
std::string adjustment_request(const std::string& day, int item, Money new_value) {
  return envelope("<InventoryAdjustmentAddRq requestID=\"1688\"><InventoryAdjustmentAdd><AccountRef><FullName>Cost of "
                  "Goods Sold</FullName></AccountRef><TxnDate>" +
                  day + "</TxnDate><Memo>bench</Memo><InventoryAdjustmentLineAdd><ItemRef><FullName>" +
                  item_name(item) + "</FullName></ItemRef><ValueAdjustment><NewValue>" + format_money(new_value) +
                  "</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd></InventoryAdjustmentAdd>"
                  "</InventoryAdjustmentAddRq>");
}

// Returns the bare request element, because the direct path parses it as it is; the dispatcher
// path has to wrap it in envelope first.
std::string report_request(const std::string& day) {
  return "<GeneralSummaryReportQueryRq requestID=\"1688\"><GeneralSummaryReportType>InventoryValuationSummary"
         "</GeneralSummaryReportType><DisplayReport>false</DisplayReport><ReportPeriod><FromReportDate>" +
         day + "</FromReportDate><ToReportDate>" + day +
         "</ToReportDate></ReportPeriod><ReportItemFilter><ItemTypeFilter>Inventory</ItemTypeFilter>"
         "</ReportItemFilter></GeneralSummaryReportQueryRq>";
}

// Without the request dispatcher the adjustment is written the way it would
// write it: the difference to the value on hand at the end of its day.
void post_directly(Session& session, const std::string& day, int item, Money new_value, int serial) {
  // Read anew for each adjustment, since the same item can be drawn twice for one day and the
  // second difference must build on the first. With 500 on hand and a new value of 1200, the
  // difference written is 700.
  ItemPosition p = session.valuation_cache().position(item_id(item), day);
  Record r;
  r.type = "InventoryAdjustment";
  // Numbers start at 1048577, above the 4096 to 54095 used by build_company, so the ids cannot
  // collide.
  r.id = std::to_string(0x100000 + serial) + "-1290000000";
  r.txn_date = day;
  r.memo = "bench";
  r.ret = "<InventoryAdjustmentRet><TxnID>" + r.id + "</TxnID><TxnDate>" + day +
          "</TxnDate><Memo>bench</Memo><InventoryAdjustmentLineRet>" + ref("ItemRef", item) +
          "<QuantityDifference>0</QuantityDifference><ValueDifference>" + format_money(new_value - p.value) +
          "</ValueDifference></InventoryAdjustmentLineRet></InventoryAdjustmentRet>";
  CompanyFile::Transaction t(*session.file);
  session.file->insert(r);
  t.commit();
}

}  // namespace

int main() {
  // The process id keeps runs at the same time out of each other's directory.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("standin_report." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bench.qbw").string();
  int status = 0;
  try {
    auto t0 = std::chrono::steady_clock::now();
    build_company(path);
    auto t1 = std::chrono::steady_clock::now();
    Session session(std::make_unique<CompanyFile>(path));
    // Asking for the first day here puts the cost of the first replay into its own figure and
    // keeps it out of the report times.
    session.valuation_cache().positions(day_text(0));
    auto t2 = std::chrono::steady_clock::now();
    std::printf("company: %d items, %d transactions, written in %.0f ms; first replay %.0f ms\n", kItems, kTransactions,
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count());

    bool dispatcher = true;
    try {
      // An untimed trial report decides which path the whole run takes. Only a StandInError
      // selects the direct path; another standard exception ends the run with status 1.
      process_request_document(session, envelope(report_request(day_text(0))));
    } catch (const StandInError& e) {
      dispatcher = false;
      std::printf("request dispatcher not available (%s): posting and asking directly\n", e.what());
    }
    std::vector<double> times;
    size_t reply_bytes = 0;
    int serial = 0;
    int refused = 0;
    for (int d = 0; d < kDays; ++d) {
      const std::string day = day_text(d);
      for (int a = 0; a < kAdjustmentsPerDay; ++a) {
        const int item = static_cast<int>(next(kItems));
        const Money value{static_cast<int64_t>(next(200000))};
        if (dispatcher) {
          const std::string reply = process_request_document(session, adjustment_request(day, item, value));
          // A refused adjustment is counted but does not stop the run; only the first reply is
          // printed, to show the reason without flooding the output.
          if (reply.find("statusCode=\"0\"") == std::string::npos) {
            if (refused++ == 0) std::printf("an adjustment was refused:\n%s\n", reply.c_str());
          }
        } else {
          post_directly(session, day, item, value, ++serial);
        }
      }
      // The clock starts after the adjustments, so posting them is not counted, but work they
      // leave for the next report is.
      auto start = std::chrono::steady_clock::now();
      if (dispatcher) {
        reply_bytes = process_request_document(session, envelope(report_request(day))).size();
      } else {
        // Parsing the request and writing out the reply are timed too, so this path also runs from
        // request text to reply text.
        xml::Element rs = general_summary_report(session, xml::parse_element(report_request(day)));
        reply_bytes = xml::to_reply_lines(rs).size();
      }
      auto stop = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    if (refused) std::printf("%d adjustments refused\n", refused);
    // The figures below are read by position, which needs sorted times: of 365 values, index 182
    // is the median and 328 the 90th percentile.
    std::sort(times.begin(), times.end());
    std::printf("reports: %d, each after %d NewValue adjustments; reply %zu bytes\n", kDays, kAdjustmentsPerDay,
                reply_bytes);
    std::printf("time per report: median %.2f ms, fastest %.2f ms, 90th percentile %.2f ms, slowest %.2f ms (goal: "
                "median under 20 ms)\n",
                times[times.size() / 2], times.front(), times[times.size() * 9 / 10], times.back());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "standin_report: %s\n", e.what());
    status = 1;
  }
  // Reached after a caught failure as well; the session has been destroyed with the try block by
  // then, before its directory is removed.
  std::filesystem::remove_all(dir);
  return status;
}
