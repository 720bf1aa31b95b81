// Several programs writing one company file that QuickBooks shares in
// multi-user mode: each is a qbcompany process of its own, all started at
// once on a file big enough that reading its books takes a while. Writers
// queue for the file; none is refused, and every write lands, each costed on
// the books as the writes before it left them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/company.h"
#include "tests/support/testenv.h"

namespace {

constexpr int kWriters = 8;
constexpr int kItems = 40;
constexpr int kBills = 2500;
constexpr int kLinesPerBill = 20;

std::string item_name(int i) { return "Part " + std::to_string(100 + i); }

// A year of bills and sales over a few dozen items: tens of thousands of
// lines for the books to replay.
std::string year_of_trade() {
  std::string text =
      "<Company><StandIn><QuickBooksMode>MultiUser</QuickBooksMode></StandIn>"
      "<AccountRet><Name>Inventory Asset</Name><AccountType>OtherCurrentAsset</AccountType></AccountRet>"
      "<AccountRet><Name>Cost of Goods Sold</Name><AccountType>CostOfGoodsSold</AccountType></AccountRet>"
      "<CustomerRet><Name>Ada Shop</Name></CustomerRet><VendorRet><Name>Bolt Supply</Name></VendorRet>";
  for (int i = 0; i < kItems; ++i) text += "<ItemInventoryRet><Name>" + item_name(i) + "</Name></ItemInventoryRet>";
  for (int b = 0; b < kBills; ++b) {
    char date[16];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + b % 12, 1 + b % 28);
    const bool sale = b % 3 == 2;
    text += sale ? "<InvoiceRet><CustomerRef><FullName>Ada Shop</FullName></CustomerRef>"
                 : "<BillRet><VendorRef><FullName>Bolt Supply</FullName></VendorRef>";
    text += std::string("<TxnDate>") + date + "</TxnDate>";
    for (int l = 0; l < kLinesPerBill; ++l) {
      const std::string item = "<ItemRef><FullName>" + item_name((b + l) % kItems) + "</FullName></ItemRef>";
      text += sale ? "<InvoiceLineRet>" + item + "<Quantity>1</Quantity><Amount>9.00</Amount></InvoiceLineRet>"
                   : "<ItemLineRet>" + item + "<Quantity>3</Quantity><Amount>" + std::to_string(10 + l) +
                         ".50</Amount></ItemLineRet>";
    }
    text += sale ? "</InvoiceRet>" : "</BillRet>";
  }
  return text + "</Company>";
}

constexpr int kWritesEach = 2;

// One writer's request: kWritesEach adjustments, each setting the value of the
// first part on the last day of the year, so each books the difference to the
// value the writer reads on hand. Writer 3's second is "writer 3.1", setting
// 3031.00.
std::string revaluations(int writer) {
  std::string text = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">";
  for (int k = 0; k < kWritesEach; ++k) {
    text += "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd>"
            "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2024-12-31</TxnDate>"
            "<Memo>writer " +
            std::to_string(writer) + "." + std::to_string(k) +
            "</Memo><InventoryAdjustmentLineAdd><ItemRef><FullName>" + item_name(0) +
            "</FullName></ItemRef><ValueAdjustment><NewValue>" + std::to_string(3000 + writer * 10 + k) +
            ".00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd></InventoryAdjustmentAdd>"
            "</InventoryAdjustmentAddRq>";
  }
  return text + "</QBXMLMsgsRq></QBXML>";
}

// Starts `qbcompany request --mode multi` on the file, its output and errors
// into files named after the writer.
pid_t start_writer(const testenv::ScopedEnv& env, const std::string& qbw, int writer) {
  const std::string request = env.path("request" + std::to_string(writer) + ".xml");
  testenv::write_file(request, revaluations(writer));
  const std::string out = env.path("out" + std::to_string(writer) + ".txt");
  const std::string err = env.path("err" + std::to_string(writer) + ".txt");
  pid_t child = fork();
  if (child == 0) {
    int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
        fd_err = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_out < 0 || fd_err < 0) _exit(127);
    dup2(fd_out, 1);
    dup2(fd_err, 2);
    std::vector<std::string> args = {QBCOMPANY_PATH, "request", "--mode", "multi", qbw, request};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

}  // namespace

TEST(SharedCompanyFile, WritersStartedTogetherQueueAndEveryWriteLands) {
  testenv::ScopedEnv env;
  // How long a writer waits for another's write before giving up: short, so
  // that writers kept waiting while another reads its books would show. The
  // checked build (no NDEBUG, sanitizers) runs every write several times
  // slower, often beside the whole suite, so it waits longer.
#ifdef NDEBUG
  env.set("QBSTANDIN_BUSY_TIMEOUT_MS", "400");
#else
  env.set("QBSTANDIN_BUSY_TIMEOUT_MS", "2000");
#endif
  const std::string qbw = testcompany::make_company(env, "shared", year_of_trade());

  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(start_writer(env, qbw, w));
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    ASSERT_EQ(writers[w], waitpid(writers[w], &status, 0));
    const std::string out = testenv::read_file(env.path("out" + std::to_string(w) + ".txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "writer " << w << ": " << testenv::read_file(env.path("err" + std::to_string(w) + ".txt"));
    EXPECT_NE(std::string::npos, out.find("statusCode=\"0\"")) << "writer " << w << ": " << out;
  }

  // Every write is in the file once, and each booked its difference to the
  // value the writes before it left: the last one entered sets the value.
  const std::vector<std::string> entered = testcompany::adjustments(qbw);
  ASSERT_EQ(static_cast<std::size_t>(kWriters * kWritesEach), entered.size());
  const std::string prefix = "2024-12-31 writer ";
  std::vector<int> seen(kWriters * kWritesEach, 0);
  int last = -1;
  for (const std::string& a : entered) {
    ASSERT_EQ(0u, a.rfind(prefix, 0)) << a;
    const std::size_t dot = a.find('.', prefix.size());
    ASSERT_NE(std::string::npos, dot) << a;
    const int w = std::stoi(a.substr(prefix.size(), dot - prefix.size())), k = std::stoi(a.substr(dot + 1));
    ASSERT_TRUE(w >= 0 && w < kWriters && k >= 0 && k < kWritesEach) << a;
    ++seen[w * kWritesEach + k];
    last = 3000 + w * 10 + k;
  }
  EXPECT_EQ(std::vector<int>(kWriters * kWritesEach, 1), seen);
  const std::string held = testcompany::books(qbw, "2024-12-31").at(item_name(0));
  EXPECT_EQ(std::to_string(last) + ".00", held.substr(held.find(' ') + 1)) << held;
}
