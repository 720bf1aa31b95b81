#pragma once
// A company file: one SQLite database holding every record as its qbXML ...Ret
// element text plus the columns that queries filter on, the private data
// extensions, and the stand-in's own settings and faults. Every write runs
// inside a Transaction, so a crash or a kill never leaves half a request
// behind. The schema is described where it is created (company.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace qbstandin {

struct Record {
  int64_t seq = 0;        // entry order, assigned on insert
  std::string type;       // record type without "Ret": "ItemInventory", "Invoice", ...
  std::string id;         // ListID (lists) or TxnID (transactions); the one key
  std::string full_name;  // lists: FullName; transactions: empty
  std::string txn_date;   // transactions: "YYYY-MM-DD"; lists: empty
  std::string memo;       // transactions: Memo text
  bool pending = false;   // IsPending true
  bool active = true;     // lists: IsActive
  std::string ret;        // the whole <TypeRet>...</TypeRet> text, DataExtRet left out
  bool is_transaction() const { return !txn_date.empty(); }
};

struct DataExtDef {
  std::string owner_id;  // upper case, braced, or "0"
  std::string name;
  std::string type;                    // STR255TYPE, ...
  std::vector<std::string> assign_to;  // "Company", "BuildAssembly", "Customer", ...
};

struct DataExtValue {
  std::string owner_id;  // upper case, braced, or "0"
  std::string name;
  std::string object_id;  // ListID or TxnID; "Company" for the company record
  std::string type;       // DataExtType of its definition
  std::string value;
};

/// A fault a test put into the file: either the N-th ProcessRequest call of
/// every session fails with an HRESULT (request_number > 0), or every request
/// named request_name ("InventoryAdjustmentAddRq") is answered with a status.
struct Fault {
  int request_number = 0;
  int32_t hresult = 0;
  std::string description;
  std::string request_name;
  int status_code = 0;
  std::string status_message;
};

struct Settings {
  std::string product_name = "QuickBooks Premier Edition 2014";
  int major_version = 24;
  std::vector<std::string> versions;  // SupportedQBXMLVersion texts, ascending; empty means the default list
  bool multi_user = false;            // QuickBooks has the file open in multi-user mode
};

class CompanyFile {
 public:
  /// Creates a new empty company file (replacing nothing: fails when the path exists).
  static std::unique_ptr<CompanyFile> create(const std::string& path, const Settings& settings);
  /// Opens an existing company file. Throws StandInError(kCouldNotOpenFile)
  /// when it is missing, unreadable or no company file.
  explicit CompanyFile(const std::string& path);
  ~CompanyFile();
  CompanyFile(const CompanyFile&) = delete;
  CompanyFile& operator=(const CompanyFile&) = delete;

  const std::string& path() const { return path_; }
  /// Whether no write could be made: SQLite opened the file read-only, the
  /// user may not write it, or it carries no write permission for anyone
  /// (which QuickBooks, honouring a read-only file, refuses even to an
  /// administrator).
  bool read_only() const;

  /// Takes the single-user lock for this object's lifetime. Throws
  /// StandInError when another single-user session holds the file.
  void lock_single_user();
  /// Takes a shared lock for this object's lifetime (a multi-user or
  /// do-not-care session): refused only while a single-user session holds it.
  void lock_shared();

  Settings settings() const;
  void set_settings(const Settings& settings);
  std::vector<Fault> faults() const;
  void set_faults(const std::vector<Fault>& faults);

  // Reading: records come in entry order.
  std::vector<Record> records(const std::string& type) const;
  /// Transactions of a type dated from..to inclusive ("" leaves that end open).
  std::vector<Record> transactions(const std::string& type, const std::string& from, const std::string& to) const;
  /// Non-pending transactions of the given types dated up to `to` inclusive
  /// ("" for all), ordered by date and, within a day, by entry order.
  std::vector<Record> history(const std::vector<std::string>& types, const std::string& to) const;
  std::optional<Record> find(const std::string& id) const;
  /// A list record by type and FullName (exact); any type when `type` is empty.
  std::optional<Record> find_by_name(const std::string& type, const std::string& full_name) const;
  std::vector<Record> all_records() const;

  /// One write: commits on commit(), rolls back when destroyed uncommitted.
  class Transaction {
   public:
    explicit Transaction(CompanyFile& file);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    CompanyFile& file_;
    std::size_t changes_before_;  // what a rollback of this one leaves to announce
    bool done_ = false;
  };

  /// Inserts a record (seq assigned and returned). Inside a Transaction.
  int64_t insert(Record& record);
  void update(const Record& record);
  /// Removes a record and its data-extension values; false when unknown.
  bool remove(const std::string& id);

  /// Fresh identifiers, persisted: "80000004-1290000000" for lists,
  /// "1A2-1290000000" for transactions and lines (hex counter, creation time).
  std::string new_list_id();
  std::string new_txn_id();
  /// The time the stand-in stamps on records, as seconds since the epoch;
  /// the environment variable QBSTANDIN_NOW fixes it for tests.
  static int64_t now();

  std::vector<DataExtDef> data_ext_defs() const;
  void add_data_ext_def(const DataExtDef& def);
  bool remove_data_ext_def(const std::string& owner_id, const std::string& name);
  /// Values on one object (ListID, TxnID or "Company"), of the given owners
  /// (all when empty), in the order they were written.
  std::vector<DataExtValue> data_ext_values(const std::string& object_id,
                                            const std::vector<std::string>& owners = {}) const;
  /// Adds or replaces the value of (owner, name) on its object.
  void set_data_ext_value(const DataExtValue& value);

  /// Called after every committed write with the records it inserted, updated
  /// (old and new version) or removed (as they were), so caches can drop what
  /// is stale.
  using Observer = std::function<void(const std::vector<Record>& changed)>;
  void set_observer(Observer observer);
  /// Changes whenever another connection to the same file committed a write
  /// (SQLite's data_version); a cache seeing it change must start over.
  int64_t outside_version() const;

 private:
  friend class Transaction;
  std::string next_id(const std::string& key, uint64_t first);
  struct Impl;
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qbstandin
