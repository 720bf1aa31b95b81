#include "qbstandin/valuation.h"

// The books are kept per item as a list of events (one per transaction line
// that moves the item), sorted by (date, entry order, line), each holding the
// running quantity and value after it. A query is a binary search. A write
// drops and re-reads the events of the transactions it touched and replays the
// touched items from the earliest changed event on, in the same global order a
// full replay would use, so that a build's assembly sees its components' new
// costs. Another connection's write (outside_version) throws the books away.

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "qbstandin/error.h"
#include "qbstandin/xml.h"

namespace qbstandin {
namespace {

const std::vector<std::string> kValuedTypes = {
    "Bill", "ItemReceipt", "Check", "Invoice", "SalesReceipt", "CreditMemo", "InventoryAdjustment", "BuildAssembly"};
const char* const kInventory = "ItemInventory";
const char* const kAssembly = "ItemInventoryAssembly";
// Items without books whose purchase cost a build adds to its assembly.
const char* const kCostTypes[] = {"ItemNonInventory", "ItemService", "ItemOtherCharge"};

bool is_item_type(const std::string& type) { return type == kInventory || type == kAssembly; }
bool is_cost_type(const std::string& type) {
  return std::find(std::begin(kCostTypes), std::end(kCostTypes), type) != std::end(kCostTypes);
}
bool is_valued_type(const std::string& type) {
  return std::find(kValuedTypes.begin(), kValuedTypes.end(), type) != kValuedTypes.end();
}

// "YYYY-MM-DD" as yyyymmdd, which orders like the text; -1 when malformed.
int32_t date_number(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return -1;
  int32_t n = 0;
  for (size_t i = 0; i < date.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (date[i] < '0' || date[i] > '9') return -1;
    n = n * 10 + (date[i] - '0');
  }
  return n;
}

struct Key {
  int32_t date = 0;
  int64_t seq = 0;
  int32_t line = 0;
  friend bool operator<(const Key& a, const Key& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.seq != b.seq) return a.seq < b.seq;
    return a.line < b.line;
  }
  friend bool operator==(const Key& a, const Key& b) { return a.date == b.date && a.seq == b.seq && a.line == b.line; }
};

enum class Kind : uint8_t {
  kFixed,        // a build's component without books (at its purchase cost):
                 // quantity and value as given
  kPurchase,     // purchase line, adjustment with a value: as given, filling a
                 // negative quantity first (value_after_purchase)
  kAtAverage,    // sale, return, quantity-only adjustment: value at the running average
  kComponent,    // a build's component: at the average, and its assembly depends on it
  kBuildOutput,  // a build's assembly: the sum of its components' costs, as a purchase
};

struct Event {
  Key key;
  Kind kind = Kind::kFixed;
  int64_t quantity = 0;     // change, in Quantity units
  int64_t fixed_value = 0;  // in cents: the change for kFixed, the amount for kPurchase
  // Filled in by the replay:
  int64_t change = 0;  // value change in cents
  int64_t qty_after = 0;
  int64_t value_after = 0;
  // The pair whose ratio is the average cost after the event. It is the last
  // position with stock on hand, so a sale beyond stock goes at the last
  // average; zero quantity while the item never held stock.
  int64_t avg_value = 0;
  int64_t avg_qty = 0;
};

// The value on hand after `amount` buys `quantity` units onto `qty_before`
// units worth `value_before`. Below zero, the purchase first fills the units
// sold short at its own unit cost, the difference to what they were sold at
// going to cost of goods sold: the asset keeps the units left over at the
// purchase's unit cost, or, while still short, the shortage less the filled
// units at the average they were sold at.
int64_t value_after_purchase(int64_t qty_before, int64_t value_before, int64_t quantity, int64_t amount) {
  if (qty_before >= 0 || quantity <= 0) return value_before + amount;
  const int64_t left = qty_before + quantity;
  if (left >= 0) return round_cents(Money{amount}, Quantity{left}, Quantity{quantity}).cents;
  return round_cents(Money{value_before}, Quantity{left}, Quantity{qty_before}).cents;
}

struct Movement {
  std::string item;
  Event event;
};

struct ItemInfo {
  std::string full_name;
  std::string type;
  bool active = true;
  std::string sales_desc;
  std::optional<Money> sales_price;
  std::string uom_set;     // ListID of its unit-of-measure set, if any
  Quantity purchase_cost;  // PurchaseCost (a price to five decimals), zero if none
};

// Base units per unit, by unit name, for one unit-of-measure set.
using UnitRatios = std::unordered_map<std::string, Quantity>;

std::string ref_id(const xml::Element& parent, std::string_view ref_name,
                   const std::unordered_map<std::string, std::string>& ids_by_name) {
  const xml::Element* ref = parent.child(ref_name);
  if (!ref) return {};
  std::string id = ref->child_text("ListID");
  if (!id.empty()) return id;
  auto found = ids_by_name.find(ref->child_text("FullName"));
  return found == ids_by_name.end() ? std::string() : found->second;
}

}  // namespace

struct Valuation::Impl {
  CompanyFile& file;
  bool loaded = false;
  int64_t version = 0;
  std::unordered_map<std::string, ItemInfo> items;           // by ListID
  std::unordered_map<std::string, std::string> ids_by_name;  // item FullName -> ListID
  std::vector<std::string> order;                            // item ListIDs by FullName
  std::unordered_map<std::string, UnitRatios> unit_sets;     // by ListID
  // Purchase costs (prices to five decimals) of the non-inventory, service and
  // other-charge items, by ListID, and their ListIDs by FullName.
  std::unordered_map<std::string, Quantity> purchase_costs;
  std::unordered_map<std::string, std::string> cost_ids_by_name;
  bool multi_currency = false;                                // purchases carry foreign amounts and an ExchangeRate
  std::unordered_map<std::string, std::vector<Event>> books;  // by item ListID
  // What each transaction put into the books, to take it out again.
  struct TxnEntry {
    int64_t seq = 0;
    std::vector<std::pair<std::string, Key>> lines;  // item, event key
    std::string assembly;                            // builds: the item built
  };
  std::unordered_map<std::string, TxnEntry> txns;  // by TxnID
  std::unordered_map<int64_t, std::string> txn_by_seq;
  std::vector<std::string> changed;  // ids written since the last query

  explicit Impl(CompanyFile& f) : file(f) {}

  void throw_bad(const Record& r, const std::string& field) const {
    throw StandInError(kUnexpected,
                       "The company file holds a " + r.type + " \"" + r.id + "\" with an invalid " + field + ".");
  }

  Quantity read_quantity(const Record& r, const xml::Element& e, std::string_view name) const {
    const xml::Element* c = e.child(name);
    if (!c) return {};
    auto q = parse_quantity(c->text);
    if (!q) throw_bad(r, std::string(name));
    return *q;
  }

  // A line's quantity in the item's base unit: QuickBooks keeps stock in base
  // units whatever unit a line was entered in.
  Quantity base_quantity(const std::string& item, const xml::Element& line, Quantity q) const {
    const std::string unit = line.child_text("UnitOfMeasure");
    if (unit.empty()) return q;
    std::string set;
    if (const xml::Element* o = line.child("OverrideUOMSetRef")) set = o->child_text("ListID");
    if (set.empty()) {
      auto info = items.find(item);
      if (info == items.end()) return q;
      set = info->second.uom_set;
    }
    auto ratios = unit_sets.find(set);
    if (ratios == unit_sets.end()) return q;
    auto ratio = ratios->second.find(unit);
    if (ratio == ratios->second.end()) return q;
    return Quantity{round_cents(Money{q.units}, ratio->second, Quantity{Quantity::kScale}).cents};
  }

  ItemInfo item_info(const Record& r) const {
    xml::Element e = xml::parse_element(r.ret);
    ItemInfo info;
    info.full_name = r.full_name;
    info.type = r.type;
    info.active = r.active;
    info.sales_desc = e.child_text("SalesDesc");
    if (const xml::Element* p = e.child("SalesPrice")) info.sales_price = parse_money(p->text);
    if (const xml::Element* u = e.child("UnitOfMeasureSetRef")) info.uom_set = u->child_text("ListID");
    if (const xml::Element* c = e.child("PurchaseCost")) {
      auto cost = parse_quantity(c->text);
      if (!cost) throw_bad(r, "PurchaseCost");
      info.purchase_cost = *cost;
    }
    return info;
  }

  // What QuickBooks charges a build for one unit of an item without books:
  // the purchase side's price (SalesOrPurchase/Price, or
  // SalesAndPurchase/PurchaseCost); nothing for a percentage price.
  static Quantity purchase_cost(const Record& r) {
    xml::Element e = xml::parse_element(r.ret);
    std::string text;
    if (const xml::Element* sp = e.child("SalesOrPurchase")) text = sp->child_text("Price");
    if (const xml::Element* sp = e.child("SalesAndPurchase")) text = sp->child_text("PurchaseCost");
    if (text.empty()) return {};
    auto cost = parse_quantity(text);
    if (!cost)
      throw StandInError(kUnexpected,
                         "The company file holds a " + r.type + " \"" + r.id + "\" with an invalid purchase cost.");
    return *cost;
  }

  // The ListID of a component that has no books but a purchase cost; empty
  // when the line names another item.
  std::string cost_item(const xml::Element& line) const {
    const xml::Element* ref = line.child("ItemRef");
    if (!ref) return {};
    if (const xml::Element* id = ref->child("ListID")) return purchase_costs.count(id->text) ? id->text : std::string();
    auto found = cost_ids_by_name.find(ref->child_text("FullName"));
    return found == cost_ids_by_name.end() ? std::string() : found->second;
  }

  bool read_multi_currency() const {
    std::optional<Record> prefs = file.find("Preferences");
    if (!prefs) return false;
    const xml::Element e = xml::parse_element(prefs->ret);
    const xml::Element* m = e.child("MultiCurrencyPreferences");
    return m && m->child_text("IsMultiCurrencyOn") == "true";
  }

  static UnitRatios unit_ratios(const Record& r) {
    xml::Element e = xml::parse_element(r.ret);
    UnitRatios ratios;
    if (const xml::Element* base = e.child("BaseUnit")) ratios[base->child_text("Name")] = Quantity{Quantity::kScale};
    for (const xml::Element* related : e.children_named("RelatedUnit")) {
      auto ratio = parse_quantity(related->child_text("ConversionRatio"));
      if (ratio) ratios[related->child_text("Name")] = *ratio;
    }
    return ratios;
  }

  // The book entries of one transaction record (none for a pending one).
  std::vector<Movement> movements(const Record& r, std::string* assembly) const {
    std::vector<Movement> out;
    if (r.pending || !is_valued_type(r.type)) return out;
    const int32_t date = date_number(r.txn_date);
    if (date < 0) throw_bad(r, "TxnDate");
    xml::Element e = xml::parse_element(r.ret);
    int32_t line_number = 0;
    auto add = [&](const std::string& item, Kind kind, Quantity q, Money v) {
      Movement m;
      m.item = item;
      m.event.key = Key{date, r.seq, line_number++};
      m.event.kind = kind;
      m.event.quantity = q.units;
      m.event.fixed_value = v.cents;
      if (!item.empty()) out.push_back(m);
    };
    // Lines sit directly in the transaction or inside a group line.
    auto for_lines = [&](const char* line_name, const char* group_name, auto&& body) {
      for (const xml::Element& c : e.children) {
        if (c.name == line_name) {
          body(c);
        } else if (c.name == group_name) {
          for (const xml::Element* l : c.children_named(line_name)) body(*l);
        }
      }
    };

    if (r.type == "Bill" || r.type == "ItemReceipt" || r.type == "Check") {
      // From a vendor in another currency the lines' amounts are in that
      // currency: QuickBooks books their home-currency value.
      ExchangeRate rate;
      if (const xml::Element* x = multi_currency ? e.child("ExchangeRate") : nullptr) {
        auto parsed = parse_exchange_rate(x->text);
        if (!parsed) throw_bad(r, "ExchangeRate");
        rate = *parsed;
      }
      for_lines("ItemLineRet", "ItemGroupLineRet", [&](const xml::Element& l) {
        const std::string item = ref_id(l, "ItemRef", ids_by_name);
        Quantity q = read_quantity(r, l, "Quantity");
        Money amount;
        if (const xml::Element* a = l.child("Amount")) {
          auto m = parse_money(a->text);
          if (!m) throw_bad(r, "Amount");
          amount = *m;
        } else if (const xml::Element* cost = l.child("Cost")) {
          // Cost is a price with up to five decimals: keep them until the product.
          auto c = parse_quantity(cost->text);
          if (!c) throw_bad(r, "Cost");
          amount = round_cents(Money{c->units}, q, Quantity{Quantity::kScale * 1000});
        }
        add(item, Kind::kPurchase, base_quantity(item, l, q), to_home_currency(amount, rate));
      });
    } else if (r.type == "Invoice" || r.type == "SalesReceipt" || r.type == "CreditMemo") {
      const std::string line_name = r.type + "LineRet";
      const std::string group_name = r.type + "LineGroupRet";
      const bool returned = r.type == "CreditMemo";
      for_lines(line_name.c_str(), group_name.c_str(), [&](const xml::Element& l) {
        const std::string item = ref_id(l, "ItemRef", ids_by_name);
        Quantity q = base_quantity(item, l, read_quantity(r, l, "Quantity"));
        if (q.is_zero()) return;
        add(item, Kind::kAtAverage, returned ? q : -q, {});
      });
    } else if (r.type == "InventoryAdjustment") {
      for (const xml::Element* l : e.children_named("InventoryAdjustmentLineRet")) {
        const std::string item = ref_id(*l, "ItemRef", ids_by_name);
        Quantity q = read_quantity(r, *l, "QuantityDifference");
        if (const xml::Element* v = l->child("ValueDifference")) {
          auto m = parse_money(v->text);
          if (!m) throw_bad(r, "ValueDifference");
          add(item, Kind::kPurchase, q, *m);
        } else {
          // A quantity change alone keeps the average cost.
          add(item, Kind::kAtAverage, q, {});
        }
      }
    } else if (r.type == "BuildAssembly") {
      const std::string built = ref_id(e, "ItemInventoryAssemblyRef", ids_by_name);
      // QuantityNeeded is what this build takes of the component in all.
      for (const xml::Element* l : e.children_named("ComponentItemLineRet")) {
        Quantity q = read_quantity(r, *l, "QuantityNeeded");
        if (q.is_zero()) continue;
        const std::string costed = cost_item(*l);
        if (!costed.empty()) {
          // No stock to take: the build pays the item's purchase cost (a price
          // to five decimals, kept until the product).
          const Money cost = round_cents(Money{purchase_costs.at(costed).units}, q, Quantity{Quantity::kScale * 1000});
          add(costed, Kind::kFixed, -q, -cost);
        } else {
          add(ref_id(*l, "ItemRef", ids_by_name), Kind::kComponent, -q, {});
        }
      }
      // The assembly comes last so that the replay has costed every component.
      add(built, Kind::kBuildOutput, read_quantity(r, e, "QuantityToBuild"), {});
      if (assembly) *assembly = built;
    }
    return out;
  }

  void rebuild_order() {
    order.clear();
    ids_by_name.clear();
    for (const auto& [id, info] : items) {
      order.push_back(id);
      ids_by_name[info.full_name] = id;
    }
    std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
      return items.at(a).full_name < items.at(b).full_name;
    });
  }

  // `append` for records that come in replay order: adding at the end keeps
  // every book sorted without a search.
  void add_transaction(const Record& r, std::unordered_map<std::string, Key>* dirty, bool append = false) {
    TxnEntry entry;
    entry.seq = r.seq;
    std::vector<Movement> moves = movements(r, &entry.assembly);
    if (moves.empty()) return;
    for (Movement& m : moves) {
      entry.lines.emplace_back(m.item, m.event.key);
      std::vector<Event>& book = books[m.item];
      if (append) {
        book.push_back(m.event);
      } else {
        auto at = std::lower_bound(book.begin(), book.end(), m.event.key,
                                   [](const Event& ev, const Key& k) { return ev.key < k; });
        book.insert(at, m.event);
      }
      if (dirty) mark(*dirty, m.item, m.event.key);
    }
    txn_by_seq[r.seq] = r.id;
    txns[r.id] = std::move(entry);
  }

  void remove_transaction(const std::string& id, std::unordered_map<std::string, Key>& dirty) {
    auto found = txns.find(id);
    if (found == txns.end()) return;
    for (const auto& [item, key] : found->second.lines) {
      std::vector<Event>& book = books[item];
      auto at =
          std::lower_bound(book.begin(), book.end(), key, [](const Event& ev, const Key& k) { return ev.key < k; });
      if (at != book.end() && at->key == key) book.erase(at);
      mark(dirty, item, key);
    }
    txn_by_seq.erase(found->second.seq);
    txns.erase(found);
  }

  static void mark(std::unordered_map<std::string, Key>& dirty, const std::string& item, const Key& key) {
    auto [at, inserted] = dirty.emplace(item, key);
    if (!inserted && key < at->second) at->second = key;
  }

  void load() {
    version = file.outside_version();
    items.clear();
    unit_sets.clear();
    books.clear();
    txns.clear();
    txn_by_seq.clear();
    changed.clear();
    for (const char* type : {kInventory, kAssembly}) {
      for (const Record& r : file.records(type)) items[r.id] = item_info(r);
    }
    for (const Record& r : file.records("UnitOfMeasureSet")) unit_sets[r.id] = unit_ratios(r);
    purchase_costs.clear();
    cost_ids_by_name.clear();
    for (const char* type : kCostTypes) {
      for (const Record& r : file.records(type)) {
        purchase_costs[r.id] = purchase_cost(r);
        cost_ids_by_name[r.full_name] = r.id;
      }
    }
    multi_currency = read_multi_currency();
    rebuild_order();
    // The history comes in replay order, so appending keeps every book sorted.
    for (const Record& r : file.history(kValuedTypes, "")) add_transaction(r, nullptr, /*append=*/true);
    std::unordered_map<std::string, Key> dirty;
    for (auto& [item, book] : books) {
      std::sort(book.begin(), book.end(), [](const Event& a, const Event& b) { return a.key < b.key; });
      dirty.emplace(item, Key{});
    }
    replay(dirty);
    loaded = true;
  }

  void apply_changes() {
    std::vector<std::string> ids;
    ids.swap(changed);
    std::unordered_set<std::string> seen;
    std::unordered_map<std::string, Key> dirty;
    bool items_changed = false;
    for (const std::string& id : ids) {
      if (!seen.insert(id).second) continue;
      std::optional<Record> now = file.find(id);
      if (items.count(id) || (now && is_item_type(now->type))) {
        const auto old = items.find(id);
        const Quantity old_cost = old == items.end() ? Quantity{} : old->second.purchase_cost;
        items.erase(id);
        if (now && is_item_type(now->type)) items[id] = item_info(*now);
        const auto fresh = items.find(id);
        // Sales before the item first held stock go at its purchase cost.
        if ((fresh == items.end() ? Quantity{} : fresh->second.purchase_cost) != old_cost) mark(dirty, id, Key{});
        items_changed = true;
        continue;
      }
      if ((now && (now->type == "UnitOfMeasureSet" || now->type == "Preferences" || is_cost_type(now->type))) ||
          purchase_costs.count(id)) {
        // Rare enough to start over: every line in that set's units, every
        // purchase or every build taking that item changes.
        load();
        return;
      }
      remove_transaction(id, dirty);
      if (now && now->is_transaction()) add_transaction(*now, &dirty);
    }
    if (items_changed) rebuild_order();
    replay(dirty);
  }

  void refresh() {
    if (!loaded || file.outside_version() != version) {
      load();
    } else if (!changed.empty()) {
      apply_changes();
    }
  }

  static size_t index_of(const std::vector<Event>& book, const Key& key) {
    return static_cast<size_t>(
        std::lower_bound(book.begin(), book.end(), key, [](const Event& ev, const Key& k) { return ev.key < k; }) -
        book.begin());
  }

  // Replays each dirty item from its key on, all of them in one global order,
  // pulling in the assemblies whose builds take a replayed component.
  void replay(std::unordered_map<std::string, Key>& dirty) {
    struct Head {
      Key key;
      std::vector<Event>* book;
      size_t index;
      const std::string* item;  // the book's key
    };
    auto later = [](const Head& a, const Head& b) { return b.key < a.key; };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    std::unordered_map<std::vector<Event>*, size_t> next;  // where each book's replay stands
    auto start = [&](const std::string& item, std::vector<Event>& book, size_t index) {
      auto at = next.find(&book);
      if (at != next.end() && at->second <= index) return;
      next[&book] = index;
      if (index < book.size()) heads.push({book[index].key, &book, index, &item});
    };
    for (const auto& [item, key] : dirty) {
      auto book = books.find(item);
      if (book != books.end()) start(book->first, book->second, index_of(book->second, key));
    }
    while (!heads.empty()) {
      Head h = heads.top();
      heads.pop();
      if (next[h.book] != h.index) continue;  // restarted earlier meanwhile
      std::vector<Event>& book = *h.book;
      Event& ev = book[h.index];
      Event before;
      if (h.index > 0) before = book[h.index - 1];
      switch (ev.kind) {
        case Kind::kFixed: ev.change = ev.fixed_value; break;
        case Kind::kAtAverage:
        case Kind::kComponent:
          ev.change = before.avg_qty == 0
                          ? at_purchase_cost(*h.item, ev.quantity)
                          : round_cents(Money{before.avg_value}, Quantity{ev.quantity}, Quantity{before.avg_qty}).cents;
          break;
        case Kind::kPurchase:
        case Kind::kBuildOutput: {
          const int64_t amount = ev.kind == Kind::kPurchase ? ev.fixed_value : build_cost(ev.key.seq);
          ev.change =
              value_after_purchase(before.qty_after, before.value_after, ev.quantity, amount) - before.value_after;
          break;
        }
      }
      ev.qty_after = before.qty_after + ev.quantity;
      ev.value_after = before.value_after + ev.change;
      if (ev.qty_after > 0) {
        ev.avg_value = ev.value_after;
        ev.avg_qty = ev.qty_after;
      } else {
        ev.avg_value = before.avg_value;
        ev.avg_qty = before.avg_qty;
      }
      next[h.book] = h.index + 1;
      if (h.index + 1 < book.size()) heads.push({book[h.index + 1].key, h.book, h.index + 1, h.item});
      if (ev.kind == Kind::kComponent) {
        const TxnEntry* build = build_of(ev.key.seq);
        if (build && !build->assembly.empty()) {
          auto out = books.find(build->assembly);
          if (out != books.end()) start(out->first, out->second, index_of(out->second, build->lines.back().second));
        }
      }
    }
  }

  // An item that never held stock moves at its record's purchase cost (zero
  // without one), rounded to the cent.
  int64_t at_purchase_cost(const std::string& item, int64_t quantity) const {
    auto info = items.find(item);
    if (info == items.end() || info->second.purchase_cost.is_zero()) return 0;
    return round_cents(Money{info->second.purchase_cost.units}, Quantity{quantity}, Quantity{Quantity::kScale * 1000})
        .cents;
  }

  const TxnEntry* build_of(int64_t seq) const {
    auto id = txn_by_seq.find(seq);
    if (id == txn_by_seq.end()) return nullptr;
    auto entry = txns.find(id->second);
    return entry == txns.end() ? nullptr : &entry->second;
  }

  // What a build's components cost, from their (already replayed) events.
  int64_t build_cost(int64_t seq) const {
    const TxnEntry* build = build_of(seq);
    if (!build) return 0;
    int64_t cost = 0;
    for (size_t i = 0; i + 1 < build->lines.size(); ++i) {
      const auto& [item, key] = build->lines[i];
      const std::vector<Event>& book = books.at(item);
      cost -= book[index_of(book, key)].change;
    }
    return cost;
  }

  ItemPosition position_of(const std::string& id, int32_t date) const {
    ItemPosition p;
    p.list_id = id;
    auto info = items.find(id);
    if (info == items.end()) return p;
    p.full_name = info->second.full_name;
    p.type = info->second.type;
    p.active = info->second.active;
    p.sales_desc = info->second.sales_desc;
    p.sales_price = info->second.sales_price;
    auto book = books.find(id);
    if (book == books.end()) return p;
    auto after = std::upper_bound(book->second.begin(), book->second.end(), date,
                                  [](int32_t d, const Event& ev) { return d < ev.key.date; });
    if (after != book->second.begin()) {
      p.quantity = Quantity{std::prev(after)->qty_after};
      p.value = Money{std::prev(after)->value_after};
    }
    return p;
  }
};

namespace {
int32_t checked_date(const std::string& date) {
  int32_t n = date_number(date);
  if (n < 0) throw StandInError(kUnexpected, "The date \"" + date + "\" is not a YYYY-MM-DD date.");
  return n;
}
}  // namespace

Valuation::Valuation(CompanyFile& file) : impl_(std::make_unique<Impl>(file)) {
  Impl* impl = impl_.get();
  file.set_observer([impl](const std::vector<Record>& changed) {
    for (const Record& r : changed) impl->changed.push_back(r.id);
  });
}

Valuation::~Valuation() { impl_->file.set_observer(nullptr); }

ItemPosition Valuation::position(const std::string& item_list_id, const std::string& date) {
  const int32_t day = checked_date(date);
  impl_->refresh();
  return impl_->position_of(item_list_id, day);
}

std::vector<ItemPosition> Valuation::positions(const std::string& date, const std::vector<std::string>& types) {
  const int32_t day = checked_date(date);
  impl_->refresh();
  std::vector<ItemPosition> out;
  out.reserve(impl_->order.size());
  for (const std::string& id : impl_->order) {
    const ItemInfo& info = impl_->items.at(id);
    if (!types.empty() && std::find(types.begin(), types.end(), info.type) == types.end()) continue;
    out.push_back(impl_->position_of(id, day));
  }
  return out;
}

void Valuation::refresh() { impl_->refresh(); }

bool Valuation::current() const { return impl_->loaded && impl_->file.outside_version() == impl_->version; }

std::optional<Money> Valuation::line_value_change(const std::string& txn_id, int line) {
  impl_->refresh();
  auto txn = impl_->txns.find(txn_id);
  if (txn == impl_->txns.end()) return std::nullopt;
  for (const auto& [item, key] : txn->second.lines) {
    if (key.line != line) continue;
    const std::vector<Event>& book = impl_->books.at(item);
    return Money{book[Impl::index_of(book, key)].change};
  }
  return std::nullopt;
}

}  // namespace qbstandin
