// The company file on its own: opening and refusing files, records in entry
// and history order, writes that either happen whole or not at all, the
// single-user lock (also across processes), and the signals caches rely on.

#include "qbstandin/company.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "qbstandin/error.h"
#include "tests/support/testenv.h"

using namespace qbstandin;

namespace {

// Id and date are given twice, as fields and inside the XML in ret, and must agree. pending is set
// only as a field.
Record txn(const std::string& type, const std::string& id, const std::string& date, bool pending = false) {
  Record r;
  r.type = type;
  r.id = id;
  r.txn_date = date;
  r.pending = pending;
  r.ret = "<" + type + "Ret><TxnID>" + id + "</TxnID><TxnDate>" + date + "</TxnDate></" + type + "Ret>";
  return r;
}

Record item(const std::string& id, const std::string& name) {
  Record r;
  r.type = "ItemInventory";
  r.id = id;
  r.full_name = name;
  r.ret = "<ItemInventoryRet><ListID>" + id + "</ListID><FullName>" + name + "</FullName></ItemInventoryRet>";
  return r;
}

std::vector<std::string> ids(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.id);
  return out;
}

// Commits each record alone, so the order of add() calls is the entry order the tests rely on.
void add(CompanyFile& file, Record r) {
  CompanyFile::Transaction t(file);
  file.insert(r);
  t.commit();
}

// Turns a refusal into its code, with 0 for no StandInError. An exception of another type passes
// through and fails the test.
int32_t code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const StandInError& e) {
    return e.hresult();
  }
  return 0;
}

// path is built from env, so env has to be declared first. Nothing is at path until a test creates
// it.
class CompanyFileTest : public ::testing::Test {
 protected:
  testenv::ScopedEnv env;
  std::string path = env.path("books.qbw");
};

}  // namespace

TEST_F(CompanyFileTest, SettingsAndRecordsSurviveReopening) {
  Settings s;
  s.product_name = "QuickBooks Enterprise Solutions 14.0";
  s.versions = {"12.0", "13.0"};
  s.multi_user = true;
  {
    // The block closes the writing object, so what follows is read from the file by a new one.
    auto file = CompanyFile::create(path, s);
    add(*file, item("80000001-1", "Bolt M4"));
    add(*file, item("80000002-1", "Case:Lid"));
  }
  CompanyFile file(path);
  Settings back = file.settings();
  EXPECT_EQ(s.product_name, back.product_name);
  EXPECT_EQ(s.versions, back.versions);
  EXPECT_TRUE(back.multi_user);
  ASSERT_TRUE(file.find("80000002-1"));
  EXPECT_EQ("Case:Lid", file.find("80000002-1")->full_name);
  EXPECT_EQ("80000001-1", file.find_by_name("ItemInventory", "Bolt M4")->id);
  EXPECT_FALSE(file.find_by_name("ItemService", "Bolt M4"));  // type must match when given
  EXPECT_FALSE(file.find_by_name("", "bolt m4"));             // names match exactly
  EXPECT_EQ((std::vector<std::string>{"80000001-1", "80000002-1"}), ids(file.all_records()));
}

TEST_F(CompanyFileTest, MissingForeignAndExistingFilesAreRefused) {
  // Nothing is at path yet; a missing file and a file of another kind give the same code.
  EXPECT_EQ(kCouldNotOpenFile, code_of([&] { CompanyFile f(path); }));
  testenv::write_file(path, "this is not a company file, just some text long enough to look like one");
  EXPECT_EQ(kCouldNotOpenFile, code_of([&] { CompanyFile f(path); }));
  // create never takes over a file that exists, and leaves it as it was.
  EXPECT_NE(0, code_of([&] { CompanyFile::create(path, Settings()); }));
  EXPECT_EQ("this is not a company file, just some text long enough to look like one", testenv::read_file(path));
}

// Opening must not write: an empty file or another program's SQLite database
// given by mistake is refused and left byte for byte as it was.
TEST_F(CompanyFileTest, RefusedFilesAreLeftUntouched) {
  const std::string empty = env.path("empty.qbw");
  testenv::write_file(empty, "");
  const std::string foreign = env.path("foreign.db");
  sqlite3* db = nullptr;
  // This is a sound SQLite database with a table of its own, so a check of the file header alone
  // would accept it.
  ASSERT_EQ(SQLITE_OK, sqlite3_open(foreign.c_str(), &db));
  ASSERT_EQ(SQLITE_OK,
            sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep')", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  for (const std::string& file : {empty, foreign}) {
    SCOPED_TRACE(file);
    const std::string before = testenv::read_file(file);
    EXPECT_EQ(kCouldNotOpenFile, code_of([&] { CompanyFile f(file); }));
    // Comparing inside EXPECT_TRUE keeps the database's raw bytes out of a failure message.
    EXPECT_TRUE(before == testenv::read_file(file));
  }
}

TEST_F(CompanyFileTest, HistoryRunsByDateThenEntryAndSkipsPending) {
  auto file = CompanyFile::create(path, Settings());
  add(*file, txn("Bill", "T1", "2024-01-05"));
  add(*file, txn("Invoice", "T2", "2024-01-03"));
  add(*file, txn("Invoice", "T3", "2024-01-05"));        // same day as T1, entered later
  add(*file, txn("Invoice", "T4", "2024-01-04", true));  // pending: moves no stock
  add(*file, txn("Bill", "T5", "2024-01-06"));
  add(*file, txn("Bill", "T6", "2024-01-01"));   // backdated, entered last
  add(*file, txn("Check", "T7", "2024-01-02"));  // a type not asked for
  add(*file, item("80000001-1", "Bolt"));

  // By date the five rows are T6 (1st), T2 (3rd), T1 and T3 (5th) and T5 (6th), the tie falling to
  // T1 because it was entered first. T4 is pending, T7 is a Check and the item is no transaction,
  // so none of them appears.
  const std::vector<std::string> kinds = {"Bill", "Invoice"};
  struct {
    const char* to;
    std::vector<std::string> expected;
  } const cases[] = {
      {"", {"T6", "T2", "T1", "T3", "T5"}},      // open end: everything
      {"2024-01-05", {"T6", "T2", "T1", "T3"}},  // inclusive of its last day
      {"2024-01-04", {"T6", "T2"}},
      {"2023-12-31", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(c.expected, ids(file->history(kinds, c.to)));
  }
  // Unlike history(), transactions() keeps pending T4 and returns entry order: T4 is dated the 4th
  // but comes after T3 of the 5th. Both end dates are included.
  EXPECT_EQ((std::vector<std::string>{"T2", "T3", "T4"}),
            ids(file->transactions("Invoice", "2024-01-03", "2024-01-05")));
  EXPECT_EQ((std::vector<std::string>{"T3"}), ids(file->transactions("Invoice", "2024-01-05", "")));
  EXPECT_EQ((std::vector<std::string>{"T1", "T5", "T6"}), ids(file->records("Bill")));  // entry order
}

TEST_F(CompanyFileTest, UncommittedWritesVanishAndObserversSeeOnlyCommits) {
  auto file = CompanyFile::create(path, Settings());
  // One inner list per call of the observer, so seen.size() counts announcements.
  std::vector<std::vector<std::string>> seen;
  file->set_observer([&](const std::vector<Record>& changed) { seen.push_back(ids(changed)); });
  {
    // Destroying a Transaction without commit() undoes both the record and the data extension
    // value, and the observer isn't called.
    CompanyFile::Transaction t(*file);
    Record a = txn("Bill", "T1", "2024-01-01");
    file->insert(a);
    file->set_data_ext_value({"{AB}", "Note", "T1", "STR255TYPE", "x"});
  }  // destroyed uncommitted: rolled back
  EXPECT_FALSE(file->find("T1"));
  EXPECT_TRUE(file->data_ext_values("T1").empty());
  EXPECT_TRUE(seen.empty());

  {
    CompanyFile::Transaction t(*file);
    Record a = txn("Bill", "T1", "2024-01-01");
    Record b = txn("Bill", "T2", "2024-01-02");
    file->insert(a);
    file->insert(b);
    EXPECT_TRUE(seen.empty());  // nothing is announced before the commit
    t.commit();
  }
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ((std::vector<std::string>{"T1", "T2"}), seen[0]);

  // The copy keeps its id and gets a later date. Announcing the old and new versions lets a cache
  // drop results from the old date, January 1, as well as the new one.
  Record moved = *file->find("T1");
  moved.txn_date = "2024-02-01";
  file->update(moved);  // a write outside a Transaction is its own
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ((std::vector<std::string>{"T1", "T1"}), seen[1]);  // old and new version

  file->set_data_ext_value({"{AB}", "Note", "T2", "STR255TYPE", "first"});
  file->set_data_ext_value({"{AB}", "Note", "T2", "STR255TYPE", "second"});  // replaces
  ASSERT_EQ(1u, file->data_ext_values("T2").size());
  EXPECT_EQ("second", file->data_ext_values("T2")[0].value);
  EXPECT_TRUE(file->remove("T2"));
  EXPECT_TRUE(file->data_ext_values("T2").empty());  // values go with their record
  EXPECT_FALSE(file->remove("T2"));
  // Two value writes, a removal and a removal that found nothing came since the update, and
  // together they add just one announcement.
  EXPECT_EQ(3u, seen.size());

  {  // an inner write given up while the outer one goes on is not announced
    CompanyFile::Transaction outer(*file);
    {
      // Leaving this block rolls back T3 alone; the outer transaction is still open, and its
      // commit stores and announces T4.
      CompanyFile::Transaction inner(*file);
      Record dropped = txn("Bill", "T3", "2024-01-03");
      file->insert(dropped);
    }
    Record kept = txn("Bill", "T4", "2024-01-04");
    file->insert(kept);
    outer.commit();
  }
  EXPECT_FALSE(file->find("T3"));
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ((std::vector<std::string>{"T4"}), seen[3]);
}

TEST_F(CompanyFileTest, DuplicateIdentifiersAreRefusedAndNewOnesAreFresh) {
  auto file = CompanyFile::create(path, Settings());
  add(*file, item("80000001-1700000000", "Bolt"));
  EXPECT_EQ(kUnexpected, code_of([&] { add(*file, item("80000001-1700000000", "Nut")); }));
  EXPECT_FALSE(file->find_by_name("", "Nut"));

  // This fixes the time part of new ids. The file already holds counter 80000001 with the same
  // time, so new_list_id() moves on to 80000002.
  env.set("QBSTANDIN_NOW", "1700000000");
  std::string first = file->new_list_id();
  EXPECT_EQ("80000002-1700000000", first);  // skips the one the file already holds
  EXPECT_NE(first, file->new_list_id());
  EXPECT_EQ("1-1700000000", file->new_txn_id());
  CompanyFile again(path);
  EXPECT_EQ("2-1700000000", again.new_txn_id());  // the counter is kept in the file
}

TEST_F(CompanyFileTest, OneSingleUserLockAtATimeAlsoAcrossProcesses) {
  CompanyFile::create(path, Settings());
  {
    // first keeps the lock while the others try. The code depends on the lock asked for:
    // kSharedSingleUser for single-user, kCannotLock for shared.
    CompanyFile first(path);
    first.lock_single_user();
    CompanyFile second(path);
    EXPECT_EQ(kSharedSingleUser, code_of([&] { second.lock_single_user(); }));
    EXPECT_EQ(kCannotLock, code_of([&] { second.lock_shared(); }));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens the file anew and tries the lock by itself; 3 means the expected refusal, 0
    // that the lock was granted, 4 another code and 5 another exception.
    if (child == 0) {
      int code = 0;
      try {
        CompanyFile other(path);
        other.lock_single_user();
      } catch (const StandInError& e) {
        code = e.hresult() == kSharedSingleUser ? 3 : 4;
      } catch (...) {
        code = 5;
      }
      // _exit ends the child here, so it neither runs the rest of the test nor destroys its copies
      // of first and the parent's fixture.
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(3, WEXITSTATUS(status));  // refused in the other process too
  }
  // The lock went with its holder; shared holders keep single-user out.
  CompanyFile a(path), b(path), c(path);
  a.lock_shared();
  b.lock_shared();
  EXPECT_EQ(kSharedSingleUser, code_of([&] { c.lock_single_user(); }));
}

TEST_F(CompanyFileTest, OutsideVersionMovesOnlyForOtherConnections) {
  auto mine = CompanyFile::create(path, Settings());
  CompanyFile other(path);
  // A cache can compare this number to learn of writes it was not told about: its own connection's
  // commits reach the observer, another connection's change the number.
  int64_t v = mine->outside_version();
  add(*mine, txn("Bill", "T1", "2024-01-01"));
  EXPECT_EQ(v, mine->outside_version());
  add(other, txn("Bill", "T2", "2024-01-02"));
  EXPECT_NE(v, mine->outside_version());
}

TEST_F(CompanyFileTest, FaultsAndDefinitionsAreKeptAndCleared) {
  auto file = CompanyFile::create(path, Settings());
  // One fault names its request by number and gives an HRESULT; the other names it by type and
  // gives a status code with a message. Both forms must keep their order and fields.
  Fault hr;
  hr.request_number = 3;
  hr.hresult = kCouldNotAccess;
  Fault status;
  status.request_name = "TxnDelRq";
  status.status_code = 3170;
  status.status_message = "busy";
  file->set_faults({hr, status});
  auto faults = CompanyFile(path).faults();
  ASSERT_EQ(2u, faults.size());
  EXPECT_EQ(3, faults[0].request_number);
  EXPECT_EQ(kCouldNotAccess, faults[0].hresult);
  EXPECT_EQ("TxnDelRq", faults[1].request_name);
  EXPECT_EQ(3170, faults[1].status_code);
  file->set_faults({});
  EXPECT_TRUE(file->faults().empty());

  file->add_data_ext_def({"{AB}", "Note", "STR255TYPE", {"Company", "BuildAssembly"}});
  // Owner and name together must be unique; the empty assignment list doesn't make this a
  // different definition.
  EXPECT_NE(0, code_of([&] { file->add_data_ext_def({"{AB}", "Note", "STR255TYPE", {}}); }));
  file->set_data_ext_value({"{AB}", "Note", "Company", "STR255TYPE", "v"});
  ASSERT_EQ(1u, file->data_ext_defs().size());
  EXPECT_EQ((std::vector<std::string>{"Company", "BuildAssembly"}), file->data_ext_defs()[0].assign_to);
  // The last argument filters by owner: {AB} finds the value and {CD} doesn't.
  EXPECT_EQ(1u, file->data_ext_values("Company", {"{AB}"}).size());
  EXPECT_TRUE(file->data_ext_values("Company", {"{CD}"}).empty());
  EXPECT_TRUE(file->remove_data_ext_def("{AB}", "Note"));
  EXPECT_TRUE(file->data_ext_values("Company").empty());  // values go with their definition
  EXPECT_FALSE(file->remove_data_ext_def("{AB}", "Note"));
}
