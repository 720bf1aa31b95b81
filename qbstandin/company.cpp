#include "qbstandin/company.h"

// The company file is one SQLite database:
//
//   meta(key PRIMARY KEY, value)   format ("qbstandin-company 1"), product_name,
//                                  major_version, versions (one per line),
//                                  multi_user (0/1), next_list_id, next_txn_id
//   records(seq PRIMARY KEY, type, id UNIQUE, full_name, txn_date, memo,
//           pending, active, ret)  every list and transaction record as its
//                                  ...Ret text; seq is the entry order
//   data_ext_defs(seq, owner_id, name, type, assign_to)   assign_to one per line
//   data_ext_values(seq, owner_id, name, object_id, type, value)
//   faults(seq, request_number, hresult, description, request_name,
//          status_code, status_message)
//
// It runs in WAL mode with synchronous NORMAL: a commit survives the death of
// the process that made it (the case the stand-in must cover), and a request
// costs no fsync, which matters when a run posts thousands of adjustments.
// The single-user lock is an flock on "<file>.lock" beside the company file:
// SQLite's own locks are POSIX record locks, which another descriptor on the
// database itself would silently drop when closed.

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "qbstandin/error.h"

namespace qbstandin {

namespace {

constexpr const char* kFormat = "qbstandin-company 1";

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

[[noreturn]] void fail(sqlite3* db) {
  // What SQLite said is the one clue to what went wrong (a full disk, a file
  // that turned read-only, damage): keep it, with the file it concerns.
  const char* file = sqlite3_db_filename(db, "main");
  throw StandInError(kUnexpected, std::string("The company file") +
                                      (file && *file ? " \"" + std::string(file) + "\"" : "") +
                                      " could not be used: " + sqlite3_errmsg(db) + ".");
}

// Prepared statements kept for reuse, by their text: a write of one
// adjustment runs a dozen statements, and preparing each anew costs more than
// running it. A statement in use is not handed out twice.
class StatementCache {
 public:
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() { clear(); }

  /// The entry for `sql`, marked in use, or null when it is in use already.
  Entry* take(sqlite3* db, const char* sql) {
    Entry& e = entries_[sql];
    if (e.busy) return nullptr;
    if (e.stmt == nullptr && sqlite3_prepare_v2(db, sql, -1, &e.stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(e.stmt);
      e.stmt = nullptr;
      fail(db);
    }
    e.busy = true;
    return &e;
  }
  /// Gives an entry from take() back, its statement reset and unbound.
  static void give_back(Entry* e) {
    sqlite3_reset(e->stmt);
    sqlite3_clear_bindings(e->stmt);
    e->busy = false;
  }
  void clear() {
    for (auto& e : entries_) sqlite3_finalize(e.second.stmt);
    entries_.clear();
  }

 private:
  std::unordered_map<std::string, Entry> entries_;
};

// One prepared statement with positional binding; finalised, or given back
// to the cache it came from.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db);
  }
  Statement(sqlite3* db, StatementCache& cache, const char* sql) : db_(db), cached_(cache.take(db, sql)) {
    if (cached_ != nullptr)
      stmt_ = cached_->stmt;
    else if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      fail(db);
  }
  ~Statement() {
    if (cached_ != nullptr)
      StatementCache::give_back(cached_);
    else
      sqlite3_finalize(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(const std::string& text) {
    check(sqlite3_bind_text(stmt_, ++arg_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int64_t n) {
    check(sqlite3_bind_int64(stmt_, ++arg_, n));
    return *this;
  }
  /// Steps once: true while there is a row.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_);
  }
  int step_code() { return sqlite3_step(stmt_); }
  void run() {
    while (step()) {
    }
  }
  std::string text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, col)) : std::string();
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_);
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  StatementCache::Entry* cached_ = nullptr;
  int arg_ = 0;
};

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

const char* const kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE records(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  type TEXT NOT NULL,
  id TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL,
  txn_date TEXT NOT NULL,
  memo TEXT NOT NULL,
  pending INTEGER NOT NULL,
  active INTEGER NOT NULL,
  ret TEXT NOT NULL);
CREATE INDEX records_by_type ON records(type, seq);
CREATE INDEX records_by_type_date ON records(type, txn_date, seq);
CREATE INDEX records_by_date ON records(txn_date, seq);
CREATE INDEX records_by_name ON records(full_name, type);
CREATE TABLE data_ext_defs(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id TEXT NOT NULL,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  assign_to TEXT NOT NULL,
  UNIQUE(owner_id, name));
CREATE TABLE data_ext_values(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id TEXT NOT NULL,
  name TEXT NOT NULL,
  object_id TEXT NOT NULL,
  type TEXT NOT NULL,
  value TEXT NOT NULL,
  UNIQUE(object_id, owner_id, name));
CREATE TABLE faults(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  request_number INTEGER NOT NULL,
  hresult INTEGER NOT NULL,
  description TEXT NOT NULL,
  request_name TEXT NOT NULL,
  status_code INTEGER NOT NULL,
  status_message TEXT NOT NULL);
)";

constexpr const char* kRecordColumns = "seq, type, id, full_name, txn_date, memo, pending, active, ret";

Record read_record(const Statement& s) {
  Record r;
  r.seq = s.integer(0);
  r.type = s.text(1);
  r.id = s.text(2);
  r.full_name = s.text(3);
  r.txn_date = s.text(4);
  r.memo = s.text(5);
  r.pending = s.integer(6) != 0;
  r.active = s.integer(7) != 0;
  r.ret = s.text(8);
  return r;
}

std::string join_lines(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '\n';
    out += p;
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string hex_upper(uint64_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kHex[n & 0xF]);
    n >>= 4;
  } while (n);
  return s;
}

}  // namespace

struct CompanyFile::Impl {
  Db db;
  mutable StatementCache statements;  // goes before the connection closes
  int lock_fd = -1;
  int depth = 0;                // nesting of Transactions
  std::vector<Record> changed;  // by the outermost Transaction, for the observer
  Observer observer;
  // The settings and faults as last read, asked for at every request; kept
  // until another connection commits (the data version moves) or this one
  // writes them.
  std::optional<Settings> settings;
  std::optional<std::vector<Fault>> faults;
  int64_t data_version = -1;

  void drop_stale() {
    Statement s(db.get(), statements, "PRAGMA data_version");
    const int64_t now = s.step() ? s.integer(0) : -1;
    if (now != data_version || now < 0) {
      settings.reset();
      faults.reset();
      data_version = now;
    }
  }

  ~Impl() {
    if (lock_fd >= 0) close(lock_fd);  // drops the flock
  }

  std::string meta(const std::string& key) const {
    Statement s(db.get(), statements, "SELECT value FROM meta WHERE key = ?");
    s.bind(key);
    return s.step() ? s.text(0) : std::string();
  }
  void set_meta(const std::string& key, const std::string& value) {
    Statement s(db.get(), statements,
                "INSERT INTO meta(key, value) VALUES(?, ?) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(key).bind(value).run();
  }
};

namespace {

// How long a write waits for another connection's write before it fails
// "database is locked": 5 s, or QBSTANDIN_BUSY_TIMEOUT_MS (for tests that make
// a writer kept waiting show without taking seconds).
int busy_timeout_ms() {
  if (const char* set = std::getenv("QBSTANDIN_BUSY_TIMEOUT_MS")) {
    char* end = nullptr;
    long n = std::strtol(set, &end, 10);
    if (end != set && *end == '\0' && n >= 0 && n <= 600000) return static_cast<int>(n);
  }
  return 5000;
}

Db open_db(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) throw processor_error(kCouldNotOpenFile);
  sqlite3_busy_timeout(raw, busy_timeout_ms());
  sqlite3_extended_result_codes(raw, 1);
  return db;
}

}  // namespace

std::unique_ptr<CompanyFile> CompanyFile::create(const std::string& path, const Settings& settings) {
  // O_EXCL: an existing file is never taken over, whatever it holds.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw StandInError(kCouldNotOpenFile, errno == EEXIST ? "The file \"" + path + "\" already exists."
                                                          : "Could not create \"" + path + "\".");
  }
  ::close(fd);
  try {
    Db db = open_db(path, SQLITE_OPEN_READWRITE);
    exec(db.get(), "PRAGMA journal_mode = WAL");
    exec(db.get(), "BEGIN IMMEDIATE");
    exec(db.get(), kSchema);
    {
      Statement s(db.get(), "INSERT INTO meta(key, value) VALUES('format', ?)");
      s.bind(std::string(kFormat)).run();
    }
    exec(db.get(), "COMMIT");
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
  auto file = std::make_unique<CompanyFile>(path);
  file->set_settings(settings);
  return file;
}

CompanyFile::CompanyFile(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  // Without SQLITE_OPEN_CREATE: a missing file must fail, not become an empty company.
  impl_->db = open_db(path, SQLITE_OPEN_READWRITE);
  sqlite3* db = impl_->db.get();
  // Only reads until the file is known to be ours: switching the journal mode
  // writes, and a file given by mistake (empty, another program's database)
  // must be left as it was. A file that is no SQLite database fails here too.
  sqlite3_stmt* probe = nullptr;
  bool has_meta =
      sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'format'", -1, &probe, nullptr) == SQLITE_OK;
  std::string format;
  if (has_meta && sqlite3_step(probe) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(probe, 0);
    if (t) format = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(probe);
  if (!has_meta || format.empty()) throw processor_error(kCouldNotOpenFile);
  // A later layout of ours: like a file saved by a newer QuickBooks.
  if (format != kFormat) throw processor_error(kFileVersionUnknown);
  exec(db, "PRAGMA journal_mode = WAL");  // kept in the file since create; cheap to confirm
  exec(db, "PRAGMA synchronous = NORMAL");
  exec(db, "PRAGMA foreign_keys = ON");
}

CompanyFile::~CompanyFile() = default;

bool CompanyFile::read_only() const {
  if (sqlite3_db_readonly(impl_->db.get(), "main") != 0) return true;
  if (::access(path_.c_str(), W_OK) != 0) return true;
  struct stat st;
  return ::stat(path_.c_str(), &st) != 0 || (st.st_mode & 0222) == 0;
}

namespace {

// The company file's lock file, held with the flock `how` taken without
// waiting: a lock another holder keeps fails with `busy`, anything else with
// kCannotLock.
int take_lock(const std::string& company_path, int how, int32_t busy) {
  std::string lock_path = company_path + ".lock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw processor_error(kCannotLock);
  if (::flock(fd, how | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    throw processor_error(err == EWOULDBLOCK ? busy : kCannotLock);
  }
  return fd;
}

}  // namespace

void CompanyFile::lock_single_user() {
  if (impl_->lock_fd >= 0) return;
  impl_->lock_fd = take_lock(path_, LOCK_EX, kSharedSingleUser);
}

void CompanyFile::lock_shared() {
  if (impl_->lock_fd >= 0) return;
  impl_->lock_fd = take_lock(path_, LOCK_SH, kCannotLock);
}

Settings CompanyFile::settings() const {
  impl_->drop_stale();
  if (impl_->settings) return *impl_->settings;
  Settings s;
  std::string v = impl_->meta("product_name");
  if (!v.empty()) s.product_name = v;
  v = impl_->meta("major_version");
  if (!v.empty()) s.major_version = std::atoi(v.c_str());
  s.versions = split_lines(impl_->meta("versions"));
  s.multi_user = impl_->meta("multi_user") == "1";
  impl_->settings = s;
  return s;
}

void CompanyFile::set_settings(const Settings& settings) {
  impl_->settings.reset();
  Transaction t(*this);
  impl_->set_meta("product_name", settings.product_name);
  impl_->set_meta("major_version", std::to_string(settings.major_version));
  impl_->set_meta("versions", join_lines(settings.versions));
  impl_->set_meta("multi_user", settings.multi_user ? "1" : "0");
  t.commit();
}

std::vector<Fault> CompanyFile::faults() const {
  impl_->drop_stale();
  if (impl_->faults) return *impl_->faults;
  Statement s(impl_->db.get(), impl_->statements,
              "SELECT request_number, hresult, description, request_name, status_code, status_message "
              "FROM faults ORDER BY seq");
  std::vector<Fault> out;
  while (s.step()) {
    Fault f;
    f.request_number = static_cast<int>(s.integer(0));
    f.hresult = static_cast<int32_t>(s.integer(1));
    f.description = s.text(2);
    f.request_name = s.text(3);
    f.status_code = static_cast<int>(s.integer(4));
    f.status_message = s.text(5);
    out.push_back(std::move(f));
  }
  impl_->faults = out;
  return out;
}

void CompanyFile::set_faults(const std::vector<Fault>& faults) {
  impl_->faults.reset();
  Transaction t(*this);
  exec(impl_->db.get(), "DELETE FROM faults");
  for (const Fault& f : faults) {
    Statement s(impl_->db.get(), impl_->statements,
                "INSERT INTO faults(request_number, hresult, description, request_name, status_code, "
                "status_message) VALUES(?, ?, ?, ?, ?, ?)");
    s.bind(f.request_number)
        .bind(f.hresult)
        .bind(f.description)
        .bind(f.request_name)
        .bind(f.status_code)
        .bind(f.status_message)
        .run();
  }
  t.commit();
}

std::vector<Record> CompanyFile::records(const std::string& type) const {
  Statement s(impl_->db.get(), impl_->statements,
              (std::string("SELECT ") + kRecordColumns + " FROM records WHERE type = ? ORDER BY seq").c_str());
  s.bind(type);
  std::vector<Record> out;
  while (s.step()) out.push_back(read_record(s));
  return out;
}

std::vector<Record> CompanyFile::transactions(const std::string& type, const std::string& from,
                                              const std::string& to) const {
  // Dates are "YYYY-MM-DD", so text order is date order; an open end is a
  // bound no date passes.
  Statement s(impl_->db.get(), impl_->statements,
              (std::string("SELECT ") + kRecordColumns +
               " FROM records WHERE type = ? AND txn_date <> '' AND txn_date >= ? AND txn_date <= ?"
               " ORDER BY seq")
                  .c_str());
  s.bind(type).bind(from).bind(to.empty() ? std::string("\x7f") : to);
  std::vector<Record> out;
  while (s.step()) out.push_back(read_record(s));
  return out;
}

std::vector<Record> CompanyFile::history(const std::vector<std::string>& types, const std::string& to) const {
  std::vector<Record> out;
  if (types.empty()) return out;
  std::string sql = std::string("SELECT ") + kRecordColumns + " FROM records WHERE type IN (";
  for (std::size_t i = 0; i < types.size(); ++i) sql += i ? ", ?" : "?";
  sql += ") AND txn_date <> '' AND txn_date <= ? AND pending = 0 ORDER BY txn_date, seq";
  Statement s(impl_->db.get(), impl_->statements, sql.c_str());
  for (const auto& t : types) s.bind(t);
  s.bind(to.empty() ? std::string("\x7f") : to);
  while (s.step()) out.push_back(read_record(s));
  return out;
}

std::optional<Record> CompanyFile::find(const std::string& id) const {
  Statement s(impl_->db.get(), impl_->statements,
              (std::string("SELECT ") + kRecordColumns + " FROM records WHERE id = ?").c_str());
  s.bind(id);
  if (!s.step()) return std::nullopt;
  return read_record(s);
}

std::optional<Record> CompanyFile::find_by_name(const std::string& type, const std::string& full_name) const {
  std::string sql = std::string("SELECT ") + kRecordColumns + " FROM records WHERE full_name = ? AND txn_date = ''" +
                    (type.empty() ? "" : " AND type = ?") + " ORDER BY seq LIMIT 1";
  Statement s(impl_->db.get(), impl_->statements, sql.c_str());
  s.bind(full_name);
  if (!type.empty()) s.bind(type);
  if (!s.step()) return std::nullopt;
  return read_record(s);
}

std::vector<Record> CompanyFile::all_records() const {
  Statement s(impl_->db.get(), impl_->statements,
              (std::string("SELECT ") + kRecordColumns + " FROM records ORDER BY seq").c_str());
  std::vector<Record> out;
  while (s.step()) out.push_back(read_record(s));
  return out;
}

// Transactions nest: the outermost one is the SQLite transaction (taken for
// writing at once, so two writers never deadlock on an upgrade), inner ones
// are savepoints.
CompanyFile::Transaction::Transaction(CompanyFile& file) : file_(file), changes_before_(file.impl_->changed.size()) {
  sqlite3* db = file_.impl_->db.get();
  // Every write opens one (nested ones around each record and id), so the
  // statements are prepared once rather than parsed by sqlite3_exec.
  Statement(db, file_.impl_->statements, file_.impl_->depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT inner").run();
  ++file_.impl_->depth;
}

CompanyFile::Transaction::~Transaction() {
  if (done_) return;
  Impl& impl = *file_.impl_;
  --impl.depth;
  sqlite3* db = impl.db.get();
  sqlite3_exec(db, impl.depth == 0 ? "ROLLBACK" : "ROLLBACK TO inner; RELEASE inner", nullptr, nullptr, nullptr);
  impl.changed.resize(changes_before_);  // what was undone never happened
  impl.settings.reset();                 // nor anything read of it
  impl.faults.reset();
}

void CompanyFile::Transaction::commit() {
  assert(!done_);
  Impl& impl = *file_.impl_;
  sqlite3* db = impl.db.get();
  Statement(db, impl.statements, impl.depth == 1 ? "COMMIT" : "RELEASE inner").run();
  done_ = true;
  --impl.depth;
  if (impl.depth == 0 && !impl.changed.empty()) {
    std::vector<Record> changed;
    changed.swap(impl.changed);
    if (impl.observer) impl.observer(changed);
  }
}

int64_t CompanyFile::insert(Record& record) {
  Transaction t(*this);
  if (find(record.id)) {
    throw StandInError(kUnexpected,
                       "The identifier \"" + record.id + "\" of a " + record.type + " record is already in use.");
  }
  Statement s(impl_->db.get(), impl_->statements,
              "INSERT INTO records(type, id, full_name, txn_date, memo, pending, active, ret) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(record.type)
      .bind(record.id)
      .bind(record.full_name)
      .bind(record.txn_date)
      .bind(record.memo)
      .bind(int64_t{record.pending})
      .bind(int64_t{record.active})
      .bind(record.ret)
      .run();
  record.seq = sqlite3_last_insert_rowid(impl_->db.get());
  impl_->changed.push_back(record);
  t.commit();
  return record.seq;
}

void CompanyFile::update(const Record& record) {
  Transaction t(*this);
  std::optional<Record> old = find(record.id);
  if (!old) throw StandInError(kUnexpected, "No record has the identifier \"" + record.id + "\".");
  Statement s(impl_->db.get(), impl_->statements,
              "UPDATE records SET type = ?, full_name = ?, txn_date = ?, memo = ?, pending = ?, active = ?, "
              "ret = ? WHERE id = ?");
  s.bind(record.type)
      .bind(record.full_name)
      .bind(record.txn_date)
      .bind(record.memo)
      .bind(int64_t{record.pending})
      .bind(int64_t{record.active})
      .bind(record.ret)
      .bind(record.id)
      .run();
  // Both versions: a cache must drop what the old one touched as well.
  impl_->changed.push_back(*old);
  Record now = record;
  now.seq = old->seq;
  impl_->changed.push_back(now);
  t.commit();
}

bool CompanyFile::remove(const std::string& id) {
  Transaction t(*this);
  std::optional<Record> old = find(id);
  if (!old) return false;
  {
    Statement s(impl_->db.get(), impl_->statements, "DELETE FROM records WHERE id = ?");
    s.bind(id).run();
  }
  {
    Statement s(impl_->db.get(), impl_->statements, "DELETE FROM data_ext_values WHERE object_id = ?");
    s.bind(id).run();
  }
  impl_->changed.push_back(*old);
  t.commit();
  return true;
}

int64_t CompanyFile::now() {
  if (const char* fixed = std::getenv("QBSTANDIN_NOW")) {
    char* end = nullptr;
    long long n = std::strtoll(fixed, &end, 10);
    if (end != fixed && *end == '\0' && n >= 0) return n;
  }
  return static_cast<int64_t>(std::time(nullptr));
}

// The hex counter kept under `key` in meta, then the creation time; a fixture
// may have used any number already, so taken ones are skipped.
std::string CompanyFile::next_id(const std::string& key, uint64_t first) {
  Transaction t(*this);
  std::string next = impl_->meta(key);
  uint64_t n = next.empty() ? first : std::strtoull(next.c_str(), nullptr, 16);
  std::string id;
  do {
    id = hex_upper(n++) + "-" + std::to_string(now());
  } while (find(id));
  impl_->set_meta(key, hex_upper(n));
  t.commit();
  return id;
}

std::string CompanyFile::new_list_id() { return next_id("next_list_id", 0x80000001ull); }

std::string CompanyFile::new_txn_id() { return next_id("next_txn_id", 1); }

std::vector<DataExtDef> CompanyFile::data_ext_defs() const {
  Statement s(impl_->db.get(), impl_->statements,
              "SELECT owner_id, name, type, assign_to FROM data_ext_defs ORDER BY seq");
  std::vector<DataExtDef> out;
  while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), split_lines(s.text(3))});
  return out;
}

void CompanyFile::add_data_ext_def(const DataExtDef& def) {
  Transaction t(*this);
  Statement s(impl_->db.get(), impl_->statements,
              "INSERT INTO data_ext_defs(owner_id, name, type, assign_to) VALUES(?, ?, ?, ?)");
  s.bind(def.owner_id).bind(def.name).bind(def.type).bind(join_lines(def.assign_to));
  const int rc = s.step_code();
  if (rc == SQLITE_CONSTRAINT_UNIQUE) {
    throw StandInError(kUnexpected,
                       "The data extension \"" + def.name + "\" of owner " + def.owner_id + " is already defined.");
  }
  if (rc != SQLITE_DONE) fail(impl_->db.get());
  t.commit();
}

bool CompanyFile::remove_data_ext_def(const std::string& owner_id, const std::string& name) {
  Transaction t(*this);
  Statement s(impl_->db.get(), impl_->statements, "DELETE FROM data_ext_defs WHERE owner_id = ? AND name = ?");
  s.bind(owner_id).bind(name).run();
  if (sqlite3_changes(impl_->db.get()) == 0) return false;
  // The values go with their definition.
  Statement v(impl_->db.get(), impl_->statements, "DELETE FROM data_ext_values WHERE owner_id = ? AND name = ?");
  v.bind(owner_id).bind(name).run();
  t.commit();
  return true;
}

std::vector<DataExtValue> CompanyFile::data_ext_values(const std::string& object_id,
                                                       const std::vector<std::string>& owners) const {
  std::string sql = "SELECT owner_id, name, object_id, type, value FROM data_ext_values WHERE object_id = ?";
  if (!owners.empty()) {
    sql += " AND owner_id IN (";
    for (std::size_t i = 0; i < owners.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
  }
  sql += " ORDER BY seq";
  Statement s(impl_->db.get(), impl_->statements, sql.c_str());
  s.bind(object_id);
  for (const auto& o : owners) s.bind(o);
  std::vector<DataExtValue> out;
  while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)});
  return out;
}

void CompanyFile::set_data_ext_value(const DataExtValue& value) {
  Transaction t(*this);
  Statement s(impl_->db.get(), impl_->statements,
              "INSERT INTO data_ext_values(owner_id, name, object_id, type, value) VALUES(?, ?, ?, ?, ?) "
              "ON CONFLICT(object_id, owner_id, name) DO UPDATE SET type = excluded.type, value = excluded.value");
  s.bind(value.owner_id).bind(value.name).bind(value.object_id).bind(value.type).bind(value.value).run();
  t.commit();
}

void CompanyFile::set_observer(Observer observer) { impl_->observer = std::move(observer); }

int64_t CompanyFile::outside_version() const {
  Statement s(impl_->db.get(), impl_->statements, "PRAGMA data_version");
  return s.step() ? s.integer(0) : 0;
}

}  // namespace qbstandin
