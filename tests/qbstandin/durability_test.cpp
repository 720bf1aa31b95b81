// A writer killed in the middle of a long series of writes leaves a company
// file that opens, is intact, and holds exactly the writes whose commit
// returned: none lost, none half done.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "qbstandin/company.h"
#include "tests/support/testenv.h"

using namespace qbstandin;

namespace {

constexpr int kWrites = 100000;  // far more than the child gets through
constexpr int kKillAfter = 300;  // reported commits before the kill

// One write in the shape of a request: a transaction record and a data
// extension on it, in one Transaction.
void write_one(CompanyFile& file, int n) {
  CompanyFile::Transaction t(file);
  Record r;
  r.type = "InventoryAdjustment";
  r.id = "TXN-" + std::to_string(n);
  r.txn_date = "2024-01-01";
  r.memo = "adjustment " + std::to_string(n);
  r.ret = "<InventoryAdjustmentRet><TxnID>" + r.id + "</TxnID><Memo>" + r.memo + "</Memo></InventoryAdjustmentRet>";
  file.insert(r);
  file.set_data_ext_value({"{AB}", "Run", r.id, "STR255TYPE", std::to_string(n)});
  t.commit();
}

[[noreturn]] void run_writer(const std::string& path, int report_fd) {
  try {
    CompanyFile file(path);
    for (int n = 0; n < kWrites; ++n) {
      write_one(file, n);
      int32_t done = n;
      if (write(report_fd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(2);
    }
  } catch (...) {
    _exit(1);
  }
  _exit(0);
}

std::string integrity_check(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace

TEST(CompanyDurability, KilledWriterLeavesExactlyTheCompletedWrites) {
  testenv::ScopedEnv env;
  const std::string path = env.path("killed.qbw");
  CompanyFile::create(path, Settings());

  int pipe_fds[2];
  ASSERT_EQ(0, pipe(pipe_fds));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    run_writer(path, pipe_fds[1]);
  }
  close(pipe_fds[1]);

  int reported = 0;
  int32_t n;
  while (reported < kKillAfter && read(pipe_fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
    ASSERT_EQ(reported, n);
    ++reported;
  }
  ASSERT_EQ(kKillAfter, reported) << "the writer stopped early";
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Commits reported between our last read and the kill count as completed too.
  while (read(pipe_fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) ++reported;
  close(pipe_fds[0]);

  EXPECT_EQ("ok", integrity_check(path));
  CompanyFile file(path);
  auto records = file.records("InventoryAdjustment");
  // The write in flight at the kill may have committed before its report went
  // out; it is then whole. Nothing else may differ.
  ASSERT_GE(static_cast<int>(records.size()), reported);
  ASSERT_LE(static_cast<int>(records.size()), reported + 1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i].id);
    EXPECT_EQ("TXN-" + std::to_string(i), records[i].id);
    EXPECT_EQ("adjustment " + std::to_string(i), records[i].memo);
    auto values = file.data_ext_values(records[i].id);
    ASSERT_EQ(1u, values.size());  // the record never without its other half
    EXPECT_EQ(std::to_string(i), values[0].value);
  }
  EXPECT_TRUE(file.data_ext_values("TXN-" + std::to_string(records.size())).empty());  // no orphan half
  // And the file takes writes again.
  write_one(file, static_cast<int>(records.size()));
  EXPECT_EQ(records.size() + 1, file.records("InventoryAdjustment").size());
}
