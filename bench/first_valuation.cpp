// A first valuation of a whole period of a busy company, driven through the
// main dialog headless as a user runs it: open the file, choose the start
// day and the up-to day, "Process". The company is made from a seed: items
// (some of them assemblies of others), opening stock bought before the
// start, then bills, item receipts, checks, invoices, sales receipts, credit
// memos, stock adjustments and builds spread over the days.
//
// The request processor is wrapped so that the time spent inside the
// stand-in's ProcessRequest is told apart from the program's own. Prints wall
// time, the program's CPU (everything but ProcessRequest and this wrapper),
// the stand-in's CPU, requests and their bytes, a bare Xerces DOM parse of
// the same replies (the parse alone, as reply_parse measures it: freeing the
// document is not counted) and the program's time against it, and the
// program's time per day and per request at the start and at the end of the
// period (a later day posts more adjustments, so it sends more requests).
//
//   first_valuation [--items N] [--txns N] [--days N] [--seed N] [--keep DIR]
//
// The defaults make a small company that runs in well under a minute;
// --items 1000 --txns 50000 --days 365 is a year of a real one. With --keep
// the run's outputs (its whole home folder: report, activity log, event log;
// the requests sent and the books left) are copied to DIR, at a fixed clock,
// so that two builds can be compared byte for byte (the iterator ids of
// paged queries are random, so they differ in every run).

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "Quarnel/quarnel.h"
#include "Quarnel/registry.h"
#include "Quarnel/resource.h"
#include "Tessel/qbprogressdlg.h"
#include "platform/afx/afxtime.h"
#include "platform/com/com.h"
#include "platform/com/qbxmlrp.h"
#include "platform/uitest/driver.h"
#include "qbstandin/company.h"
#include "qbstandin/fixture.h"
#include "qbstandin/processor.h"
#include "qbstandin/valuation.h"
#include "tests/support/wrapped_processor.h"
#include "qbstandin/money.h"
#include "tests/support/testenv.h"

XERCES_CPP_NAMESPACE_USE

namespace {

struct Options {
  int items = 300;
  int txns = 4000;
  int days = 90;
  unsigned seed = 20250101;
  std::string keep;
};

// ---- the company ------------------------------------------------------

const int kStartYear = 2025;

std::string DayText(int day) {  // day 0 is the start day; negative before it
  struct tm t = {};
  t.tm_year = kStartYear - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1 + day;
  t.tm_hour = 12;
  timegm(&t);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return text;
}

std::string Money(long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100, std::labs(cents) % 100);
  return text;
}

std::string Ref(const char* name, const std::string& full) {
  return std::string("<") + name + "><FullName>" + full + "</FullName></" + name + ">";
}

class Company {
 public:
  Company(const Options& o) : o_(o), rng_(o.seed) {
    assemblies_ = o.items / 20;
    parts_ = o.items - assemblies_;
    for (int i = 0; i < parts_; i++) cost_.push_back(100 + Pick(4900));
  }

  std::string Fixture() {
    std::ostringstream s;
    s << "<?xml version=\"1.0\"?>\n<Company>\n"
         "<StandIn><ProductName>QuickBooks Premier Edition 2014</ProductName></StandIn>\n"
         "<CompanyRet><CompanyName>Benchmark Trading</CompanyName></CompanyRet>\n";
    for (const char* a : {"<Name>Accounts Payable</Name><AccountType>AccountsPayable</AccountType>",
                          "<Name>Accounts Receivable</Name><AccountType>AccountsReceivable</AccountType>",
                          "<Name>Checking</Name><AccountType>Bank</AccountType>",
                          "<Name>Undeposited Funds</Name><AccountType>OtherCurrentAsset</AccountType>",
                          "<Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType>",
                          "<Name>Sales</Name><AccountType>Income</AccountType>",
                          "<Name>Shrinkage</Name><AccountType>Expense</AccountType>",
                          "<Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType>"})
      s << "<AccountRet>" << a << "</AccountRet>\n";
    for (int c = 0; c < 40; c++) s << "<CustomerRet><Name>" << Customer(c) << "</Name></CustomerRet>\n";
    for (int v = 0; v < 12; v++) s << "<VendorRet><Name>" << Vendor(v) << "</Name></VendorRet>\n";
    const std::string accounts = Ref("IncomeAccountRef", "Sales") + Ref("COGSAccountRef", "Cost of Goods Sold") +
                                 Ref("AssetAccountRef", "Inventory Asset");
    for (int i = 0; i < parts_; i++)
      s << "<ItemInventoryRet><Name>" << Part(i) << "</Name>" << accounts << "</ItemInventoryRet>\n";
    for (int a = 0; a < assemblies_; a++) {
      s << "<ItemInventoryAssemblyRet><Name>" << Kit(a) << "</Name>" << accounts;
      std::vector<int> parts = Components(a);
      for (size_t k = 0; k < parts.size(); k++)
        s << "<ItemInventoryAssemblyLine>" << Ref("ItemInventoryRef", Part(parts[k])) << "<Quantity>" << (1 + k % 3)
          << "</Quantity></ItemInventoryAssemblyLine>";
      s << "</ItemInventoryAssemblyRet>\n";
    }
    // Opening stock for most parts, bought in the fortnight before the start.
    int ref = 0;
    for (int i = 0; i < parts_; i++) {
      if (Pick(10) < 2) continue;  // some parts have none: they wait for their first receipt
      const int qty = 10 + Pick(60);
      s << "<BillRet>" << Ref("VendorRef", Vendor(Pick(12))) << "<TxnDate>" << DayText(-1 - Pick(14))
        << "</TxnDate><RefNumber>OB-" << ++ref << "</RefNumber><ItemLineRet>" << Ref("ItemRef", Part(i)) << "<Quantity>"
        << qty << "</Quantity><Amount>" << Money(qty * Cost(i)) << "</Amount></ItemLineRet></BillRet>\n";
    }
    // The period's transactions, in date order and entered as they come.
    for (int n = 0; n < o_.txns; n++) {
      const int day = static_cast<int>(static_cast<long long>(n) * o_.days / o_.txns);
      const std::string date = "<TxnDate>" + DayText(day) + "</TxnDate>";
      const int pick = Pick(100);
      const std::string number = std::to_string(n + 1);
      if (pick < 22) {
        s << "<BillRet>" << Ref("VendorRef", Vendor(Pick(12))) << date << "<RefNumber>B-" << number << "</RefNumber>"
          << PurchaseLines("ItemLineRet") << "</BillRet>\n";
      } else if (pick < 27) {
        s << "<ItemReceiptRet>" << Ref("VendorRef", Vendor(Pick(12))) << date << "<RefNumber>R-" << number
          << "</RefNumber>" << PurchaseLines("ItemLineRet") << "</ItemReceiptRet>\n";
      } else if (pick < 31) {
        s << "<CheckRet>" << Ref("AccountRef", "Checking") << Ref("PayeeEntityRef", Vendor(Pick(12))) << date
          << "<RefNumber>C-" << number << "</RefNumber>" << PurchaseLines("ItemLineRet") << "</CheckRet>\n";
      } else if (pick < 66) {
        s << "<InvoiceRet>" << Ref("CustomerRef", Customer(Pick(40))) << date << "<RefNumber>I-" << number
          << "</RefNumber><IsPending>false</IsPending>" << SaleLines("InvoiceLineRet") << "</InvoiceRet>\n";
      } else if (pick < 86) {
        s << "<SalesReceiptRet>" << Ref("CustomerRef", Customer(Pick(40))) << date << "<RefNumber>S-" << number
          << "</RefNumber><IsPending>false</IsPending>" << SaleLines("SalesReceiptLineRet") << "</SalesReceiptRet>\n";
      } else if (pick < 92) {
        s << "<CreditMemoRet>" << Ref("CustomerRef", Customer(Pick(40))) << date << "<RefNumber>M-" << number
          << "</RefNumber><IsPending>false</IsPending><CreditMemoLineRet>" << Ref("ItemRef", AnyItem()) << "<Quantity>"
          << 1 + Pick(2) << "</Quantity><Amount>" << Money(500 + Pick(3000))
          << "</Amount></CreditMemoLineRet></CreditMemoRet>\n";
      } else if (pick < 96) {
        s << "<InventoryAdjustmentRet>" << Ref("AccountRef", "Shrinkage") << date << "<RefNumber>A-" << number
          << "</RefNumber><InventoryAdjustmentLineRet>" << Ref("ItemRef", Part(Pick(parts_))) << "<QuantityDifference>-"
          << 1 + Pick(3) << "</QuantityDifference></InventoryAdjustmentLineRet>"
          << "</InventoryAdjustmentRet>\n";
      } else if (assemblies_ > 0) {
        const int a = Pick(assemblies_);
        const int qty = 1 + Pick(4);
        s << "<BuildAssemblyRet>" << Ref("ItemInventoryAssemblyRef", Kit(a)) << date << "<RefNumber>K-" << number
          << "</RefNumber><IsPending>false</IsPending><QuantityToBuild>" << qty << "</QuantityToBuild>";
        std::vector<int> parts = Components(a);
        for (size_t k = 0; k < parts.size(); k++)
          s << "<ComponentItemLineRet>" << Ref("ItemRef", Part(parts[k])) << "<QuantityNeeded>" << qty * (1 + k % 3)
            << "</QuantityNeeded></ComponentItemLineRet>";
        s << "</BuildAssemblyRet>\n";
      }
    }
    s << "</Company>\n";
    return s.str();
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  long Cost(int part) { return cost_[part] + Pick(cost_[part] / 5 + 1); }
  static std::string Part(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "Part %05d", i);
    return text;
  }
  static std::string Kit(int a) {
    char text[32];
    std::snprintf(text, sizeof text, "Kit %04d", a);
    return text;
  }
  static std::string Customer(int c) { return "Customer " + std::to_string(c + 1); }
  static std::string Vendor(int v) { return "Vendor " + std::to_string(v + 1); }
  std::vector<int> Components(int a) const {
    std::vector<int> parts;
    for (int k = 0; k < 2 + a % 3; k++) parts.push_back((a * 7 + k * 13) % parts_);
    return parts;
  }
  std::string AnyItem() {
    if (assemblies_ > 0 && Pick(10) == 0) return Kit(Pick(assemblies_));
    return Part(Pick(parts_));
  }
  std::string PurchaseLines(const char* tag) {
    std::string lines;
    for (int k = 1 + Pick(3); k > 0; k--) {
      const int part = Pick(parts_);
      const int qty = 5 + Pick(30);
      lines += std::string("<") + tag + ">" + Ref("ItemRef", Part(part)) + "<Quantity>" + std::to_string(qty) +
               "</Quantity><Amount>" + Money(qty * Cost(part)) + "</Amount></" + tag + ">";
    }
    return lines;
  }
  std::string SaleLines(const char* tag) {
    std::string lines;
    for (int k = 1 + Pick(3); k > 0; k--)
      lines += std::string("<") + tag + ">" + Ref("ItemRef", AnyItem()) + "<Quantity>" + std::to_string(1 + Pick(6)) +
               "</Quantity><Amount>" + Money(1000 + Pick(9000)) + "</Amount></" + tag + ">";
    return lines;
  }

  Options o_;
  std::mt19937 rng_;
  int parts_ = 0;
  int assemblies_ = 0;
  std::vector<long> cost_;
};

// ---- the measured request processor ----------------------------------

double ThreadCpu() {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double ProcessCpu() {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Figures {
  long requests = 0;
  double requestBytes = 0;
  double replyBytes = 0;
  double standIn = 0;  // inside ProcessRequest
  double wrapper = 0;  // this wrapper's own work, the bare parse included
  double bareParse = 0;
  std::string day;  // the day last queried
  struct DayMark {
    std::string day;
    double own;     // the program's CPU so far when the day's queries began
    long requests;  // requests so far then
  };
  std::vector<DayMark> dayMarks;
  std::ofstream* requestLog = nullptr;
};
Figures g_figures;

double OwnCpu() { return ProcessCpu() - g_figures.standIn - g_figures.wrapper; }

double BareParse(const std::string& text) {
  const double start = ThreadCpu();
  XercesDOMParser parser(NULL, XMLPlatformUtils::fgMemoryManager, NULL);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "reply", false);
  parser.parse(source);
  if (parser.getDocument() == NULL || parser.getDocument()->getDocumentElement() == NULL)
    std::fprintf(stderr, "bare parse failed\n");
  return ThreadCpu() - start;
}

// The day a request queries, when it is one of a day's transaction queries.
std::string QueriedDay(const std::string& request) {
  const std::string from = "<FromTxnDate>", to = "<ToTxnDate>";
  size_t a = request.find(from), b = request.find(to);
  if (a == std::string::npos || b == std::string::npos) return "";
  std::string first = request.substr(a + from.size(), 10), last = request.substr(b + to.size(), 10);
  return first == last ? first : "";
}

class MeasuredProcessor final : public testcom::WrappedProcessor {
 public:
  explicit MeasuredProcessor(IQbRequestProcessor* inner) : WrappedProcessor(inner) {}

  HRESULT STDMETHODCALLTYPE ProcessRequest(BSTR ticket, BSTR request, BSTR* reply) override {
    Figures& f = g_figures;
    const double t0 = ThreadCpu();
    const std::string text = com::from_bstr(request);
    f.requests++;
    f.requestBytes += text.size();
    if (f.requestLog != nullptr) *f.requestLog << text << "\n";
    const std::string day = QueriedDay(text);
    const double t1 = ThreadCpu();
    f.wrapper += t1 - t0;
    if (!day.empty() && day != f.day) {
      f.day = day;
      f.dayMarks.push_back(Figures::DayMark{day, OwnCpu(), f.requests - 1});
    }
    const double t2 = ThreadCpu();
    const HRESULT hr = inner_->ProcessRequest(ticket, request, reply);
    const double t3 = ThreadCpu();
    f.standIn += t3 - t2;
    if (SUCCEEDED(hr) && reply != nullptr && *reply != nullptr) {
      const std::string out = com::from_bstr(*reply);
      f.replyBytes += out.size();
      f.bareParse += BareParse(out);
    }
    f.wrapper += (ThreadCpu() - t3) + (t2 - t1);
    return hr;
  }
};

HRESULT CreateMeasured(IUnknown* outer, REFIID iid, void** object) {
  return testcom::CreateWrapped(outer, iid, object,
                                [](IQbRequestProcessor* inner) { return new MeasuredProcessor(inner); });
}

// ---- the run ------------------------------------------------------------

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--items")
      o->items = std::atoi(v);
    else if (a == "--txns")
      o->txns = std::atoi(v);
    else if (a == "--days")
      o->days = std::atoi(v);
    else if (a == "--seed")
      o->seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    else if (a == "--keep")
      o->keep = v;
    else
      return false;
  }
  return o->items >= 20 && o->txns > 0 && o->days > 0;
}

// The books the run left: every item's position at the end of each day and
// every transaction record, as the stand-in holds them.
void WriteBooks(const std::string& qbw, int days, const std::string& out) {
  qbstandin::CompanyFile file(qbw);
  std::ofstream s(out);
  qbstandin::Valuation valuation(file);
  for (int d = -1; d < days; d++)
    for (const qbstandin::ItemPosition& p : valuation.positions(DayText(d)))
      s << DayText(d) << " " << p.full_name << " " << qbstandin::format_quantity(p.quantity) << " "
        << qbstandin::format_money(p.value) << "\n";
  s << qbstandin::dump_company(file, "");
}

void CopyTree(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy(
      from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "copying %s: %s\n", from.c_str(), ec.message().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: first_valuation [--items N (>= 20)] [--txns N] [--days N] [--seed N] [--keep DIR]\n");
    return 2;
  }
  testenv::ScopedEnv env;
  if (!o.keep.empty()) {
    // The same moment for every run, so that stored times and ids repeat.
    env.set("QBSTANDIN_NOW", "1767225600");
    afx::set_current_time_source([] { return static_cast<time_t>(1767225600); });
  }
  testenv::WorkingFolder inWork(env.path("work"));
  if (!inWork.entered()) return 1;

  const std::string qbw = env.path("Benchmark Trading.qbw");
  Company company(o);
  const auto made0 = std::chrono::steady_clock::now();
  qbstandin::create_company_from_fixture(company.Fixture(), qbw);
  const double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - made0).count();
  std::printf("company: %d items (%d assemblies), %d transactions over %d days, seed %u; made in %.1f s\n", o.items,
              o.items / 20, o.txns, o.days, o.seed, made);
  std::fflush(stdout);

  SetRegValue("InstallDate", "2024-01-02");
  SetRegValue("Edition", "QB_Premier");
  com::register_inproc_server(CLSID_RequestProcessor, &CreateMeasured);
  XMLPlatformUtils::Initialize();
  std::ofstream requestLog;
  if (!o.keep.empty()) {
    std::filesystem::create_directories(o.keep);
    requestLog.open(o.keep + "/requests.txt");
    g_figures.requestLog = &requestLog;
  }

  std::string status;
  std::string end = DayText(o.days - 1);
  const int endYear = std::atoi(end.substr(0, 4).c_str()), endMonth = std::atoi(end.substr(5, 2).c_str()),
            endDay = std::atoi(end.substr(8, 2).c_str());
  double wall = 0, cpu0 = 0, own0 = 0, standIn0 = 0;
  {
    ui::test::Driver d;
    d.then([&d] { d.advance(5000); });
    d.answer_file_dialog(qbw);
    d.then([&] {
      cpu0 = ProcessCpu();
      own0 = OwnCpu();
      standIn0 = g_figures.standIn;
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      d.click(IDC_BUTTON_BROWSE);
    });
    d.then([&] {
      d.set_date(IDC_DATE_START, kStartYear, 1, 1);
      d.set_date(IDC_DATE_UPTO, endYear, endMonth, endDay);
      d.click(IDC_BUTTON_PROCESS);
    });
    d.then([&] {
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - wall;
      status = d.text(IDC_STATIC_STATUS);
      d.press_escape();
    });
    theApp.InitInstance();
    DestroyProgressDlg();
  }
  const Figures& f = g_figures;
  const double own = OwnCpu() - own0, standIn = f.standIn - standIn0;
  (void)cpu0;
  if (status.find("Process completed") != 0) {
    std::printf("the valuation did not complete: %s\n", status.c_str());
    return 1;
  }

  std::printf("requests: %ld, %.1f MB sent, %.1f MB of replies\n", f.requests, f.requestBytes / 1e6,
              f.replyBytes / 1e6);
  std::printf("wall time:                     %8.2f s\n", wall);
  std::printf("program CPU (all but the stand-in): %8.2f s\n", own);
  std::printf("stand-in CPU (ProcessRequest):      %8.2f s\n", standIn);
  std::printf("bare Xerces DOM parse of replies:   %8.2f s\n", f.bareParse);
  std::printf("program / bare parse:               %8.2f (goal: at most 2)\n",
              f.bareParse > 0 ? own / f.bareParse : 0.0);
  // The program's time per valued day, from one day's queries to the next.
  const size_t marks = f.dayMarks.size();
  if (marks >= 20) {
    const size_t tenth = marks / 10;
    const Figures::DayMark &a0 = f.dayMarks[0], &a1 = f.dayMarks[tenth];
    const Figures::DayMark &b0 = f.dayMarks[marks - 1 - tenth], &b1 = f.dayMarks[marks - 1];
    const double first = (a1.own - a0.own) / tenth, last = (b1.own - b0.own) / tenth;
    const double firstRq = static_cast<double>(a1.requests - a0.requests) / tenth;
    const double lastRq = static_cast<double>(b1.requests - b0.requests) / tenth;
    std::printf("program CPU per day: first tenth %.1f ms (%.0f requests a day), last tenth %.1f ms (%.0f requests "
                "a day); per request %.2f ms and %.2f ms (%zu days)\n",
                first * 1000, firstRq, last * 1000, lastRq, first * 1000 / firstRq, last * 1000 / lastRq, marks);
  }

  if (!o.keep.empty()) {
    requestLog.close();
    CopyTree(env.root(), o.keep + "/home");
    WriteBooks(qbw, o.days, o.keep + "/books.txt");
    std::printf("outputs kept in %s\n", o.keep.c_str());
  }
  XMLPlatformUtils::Terminate();
  return 0;
}
