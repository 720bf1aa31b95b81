/*
 * Builds a company file in a test's own folder and fills it with items, purchases, sales,
 * adjustments and builds, each as a record with a small XML text. A test first makes items and
 * passes the ids they return to the transaction methods, whose ids in turn serve remove() and
 * move(). Each method that writes commits its own transaction, so the order of the calls is the
 * order of entry. Names, quantities and amounts go into the XML as given.
 */
#pragma once
// A company file for valuation tests: items and inventory transactions written
// straight through CompanyFile, as small qbXML records.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qbstandin/company.h"
#include "tests/support/testenv.h"

namespace qbstandin::testbooks {

// Amounts stay text so a test controls the exact digits in the XML.
struct Line {
  std::string item;  // ListID
  std::string quantity;
  std::string amount;  // purchases: Amount; adjustments: ValueDifference (empty: none)
};

class Books {
 public:
  Books() : file_(CompanyFile::create(env_.path("company.qbw"), Settings{})) {}

  CompanyFile& file() { return *file_; }
  const std::string& path() const { return file_->path(); }

  std::string item(const std::string& full_name, const std::string& type = "ItemInventory",
                   const std::string& extra = "", bool active = true) {
    Record r;
    r.type = type;
    // The counter comes before the fixed part, so the first item is 80001-1290000000 and the
    // second 80002-1290000000.
    r.id = "8000" + std::to_string(++items_) + "-1290000000";
    r.full_name = full_name;
    r.active = active;
    r.ret = "<" + type + "Ret><ListID>" + r.id + "</ListID><FullName>" + full_name + "</FullName><IsActive>" +
            (active ? "true" : "false") + "</IsActive>" + extra + "</" + type + "Ret>";
    write(r);
    return r.id;
  }

  /// Bill, ItemReceipt or Check with item lines (quantity, amount).
  std::string purchase(const std::string& date, const std::vector<Line>& lines, const std::string& type = "Bill") {
    std::string body;
    for (const Line& l : lines) {
      body += "<ItemLineRet>" + ref("ItemRef", l.item) + "<Quantity>" + l.quantity + "</Quantity><Amount>" + l.amount +
              "</Amount></ItemLineRet>";
    }
    return txn(type, date, body);
  }
  std::string purchase(const std::string& date, const std::string& item, const std::string& quantity,
                       const std::string& amount) {
    return purchase(date, {{item, quantity, amount}});
  }

  /// Invoice, SalesReceipt or CreditMemo of one line.
  std::string sale(const std::string& date, const std::string& item, const std::string& quantity,
                   const std::string& type = "Invoice", bool pending = false) {
    std::string body =
        "<" + type + "LineRet>" + ref("ItemRef", item) + "<Quantity>" + quantity + "</Quantity></" + type + "LineRet>";
    // A pending sale says so twice, in the XML and in the record's flag, and the two must agree.
    return txn(type, date, body, pending ? "<IsPending>true</IsPending>" : "", pending);
  }

  /// An inventory adjustment line; an empty value leaves ValueDifference out.
  std::string adjustment(const std::string& date, const std::string& item, const std::string& quantity,
                         const std::string& value) {
    std::string body = "<InventoryAdjustmentLineRet>" + ref("ItemRef", item) + "<QuantityDifference>" + quantity +
                       "</QuantityDifference>";
    if (!value.empty()) body += "<ValueDifference>" + value + "</ValueDifference>";
    body += "</InventoryAdjustmentLineRet>";
    return txn("InventoryAdjustment", date, body);
  }

  /// A build of `quantity` assemblies taking the components' QuantityNeeded.
  std::string build(const std::string& date, const std::string& assembly, const std::string& quantity,
                    const std::vector<std::pair<std::string, std::string>>& components) {
    std::string body =
        ref("ItemInventoryAssemblyRef", assembly) + "<QuantityToBuild>" + quantity + "</QuantityToBuild>";
    for (const auto& [item, needed] : components) {
      body += "<ComponentItemLineRet>" + ref("ItemRef", item) + "<QuantityNeeded>" + needed +
              "</QuantityNeeded></ComponentItemLineRet>";
    }
    return txn("BuildAssembly", date, body);
  }

  void remove(const std::string& id) {
    CompanyFile::Transaction t(*file_);
    file_->remove(id);
    t.commit();
  }

  /// Rewrites a transaction with a new date (its lines kept).
  void move(const std::string& id, const std::string& date) {
    // The id must be one already in the file, as the result of find() is used directly.
    Record r = *file_->find(id);
    const std::string old_date = "<TxnDate>" + r.txn_date + "</TxnDate>";
    // The date stands in the XML and in txn_date, so both change. Searching for the old date with
    // its tags leaves dates in other elements alone; the text must contain it, as txn() writes it.
    r.ret.replace(r.ret.find(old_date), old_date.size(), "<TxnDate>" + date + "</TxnDate>");
    r.txn_date = date;
    CompanyFile::Transaction t(*file_);
    file_->update(r);
    t.commit();
  }

 private:
  static std::string ref(const std::string& name, const std::string& id) {
    return "<" + name + "><ListID>" + id + "</ListID></" + name + ">";
  }

  std::string txn(const std::string& type, const std::string& date, const std::string& body,
                  const std::string& header = "", bool pending = false) {
    Record r;
    r.type = type;
    // Transactions count apart from items, from 1-1290000000 on. The number follows entry and not
    // date, so a backdated transaction still gets the next one.
    r.id = std::to_string(++txns_) + "-1290000000";
    r.txn_date = date;
    r.pending = pending;
    r.ret = "<" + type + "Ret><TxnID>" + r.id + "</TxnID><TxnDate>" + date + "</TxnDate>" + header + body + "</" +
            type + "Ret>";
    write(r);
    return r.id;
  }

  void write(Record& r) {
    CompanyFile::Transaction t(*file_);
    file_->insert(r);
    t.commit();
  }

  // Declared before file_, which is created at a path from env_ and has to be closed before env_
  // is destroyed; members are built in this order and destroyed in reverse.
  testenv::ScopedEnv env_;
  std::unique_ptr<CompanyFile> file_;
  int items_ = 0;
  int txns_ = 0;
};

}  // namespace qbstandin::testbooks
