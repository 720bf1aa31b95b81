#pragma once
// QuickBooks' average-cost books, replayed from the company file's history:
// each inventory or assembly item's quantity and value on hand at the end of a
// day, from every non-pending transaction dated on or before it, in date order
// and, within a day, in entry order. Purchases (bill, item receipt and check
// item lines) add quantity and amount; invoices and sales receipts remove
// quantity at the running average; credit memos return it at the running
// average; inventory adjustments add their quantity and value differences; a
// build removes its components at their average (a non-inventory, service or
// other-charge component at its purchase cost) and adds the assembly at their
// sum. With multicurrency on, a purchase from a vendor in another currency is
// booked at its amounts times its ExchangeRate. Below zero, a sale goes at the
// last average (before any stock, the item's PurchaseCost) and stock coming in
// fills the shortfall at its own unit cost first, the difference going to cost
// of goods sold. Every value change is rounded to the cent (money.h).
//
// The replay is kept per item and only what a write made stale is redone, so a
// report per day stays cheap while adjustments are posted between reports.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qbstandin/company.h"
#include "qbstandin/money.h"

namespace qbstandin {

struct ItemPosition {
  std::string list_id;
  std::string full_name;
  std::string type;  // "ItemInventory" or "ItemInventoryAssembly"
  Quantity quantity;
  Money value;
  // What the valuation report shows beside the books, from the item record.
  bool active = true;
  std::string sales_desc;
  std::optional<Money> sales_price;
};

class Valuation {
 public:
  /// Registers itself as the file's observer; the file must outlive it.
  explicit Valuation(CompanyFile& file);
  ~Valuation();
  Valuation(const Valuation&) = delete;
  Valuation& operator=(const Valuation&) = delete;

  /// One item at the end of `date` ("YYYY-MM-DD"); zero when unknown or not
  /// an inventory or assembly item.
  ItemPosition position(const std::string& item_list_id, const std::string& date);
  /// Every inventory item and/or assembly item (types as in ItemPosition;
  /// both when `types` is empty), in the order of their FullName.
  std::vector<ItemPosition> positions(const std::string& date, const std::vector<std::string>& types = {});
  /// The value change the books give a transaction's `line`-th entry (from 0;
  /// an inventory adjustment has one per InventoryAdjustmentLineRet), as
  /// replayed now; nullopt when there is none (pending, no such line).
  std::optional<Money> line_value_change(const std::string& txn_id, int line);

  /// Catches up with every write to the file so far (what the queries above
  /// do first); after another connection's write that means reading the
  /// books anew, which takes long on a big file.
  void refresh();
  /// Whether the books have seen every write to the file, this connection's
  /// and others': no other connection has written since they were read.
  bool current() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qbstandin
