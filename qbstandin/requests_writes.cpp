// The writes besides data extensions: inventory adjustments (quantity and
// value lines) and transaction deletes. An adjustment line that names a new
// quantity or value is recorded as the difference to what the books hold at
// the end of its date at the moment it is added, as QuickBooks records it: a
// later backdated change does not move the recorded difference.

#include <ctime>
#include <map>

#include "qbstandin/money.h"
#include "qbstandin/records.h"
#include "qbstandin/requests_internal.h"
#include "qbstandin/valuation.h"

namespace qbstandin::requests {

namespace {

// A missing element passes here, since whether it may be missing is decided by the child checks.
// Text that does not parse or exceeds the limits is refused, so add_adjustment can dereference
// parse_quantity directly.
void check_quantity(const xml::Element* leaf) {
  if (!leaf) return;
  const std::optional<Quantity> q = parse_quantity(leaf->text);
  if (!q || !within_limits(*q)) invalid();
}

// Does for money what check_quantity does for quantities, and add_adjustment's use of parse_money
// depends on it.
void check_amount(const xml::Element* leaf) {
  if (!leaf) return;
  const std::optional<Money> m = parse_money(leaf->text);
  if (!m || !within_limits(*m)) invalid();
}

// Establishes what add_adjustment takes for granted about a line: an item reference, an adjustment
// to apply, and numbers that parse.
void validate_line(const xml::Element& line, int version) {
  const int group = check_children(line,
                                   {{"ItemRef", Occurs::kRequired, 0, 0, Content::kAggregate},
                                    {"QuantityAdjustment", Occurs::kRequired, 1, 0, Content::kAggregate},
                                    {"ValueAdjustment", Occurs::kRequired, 2, 0, Content::kAggregate}},
                                   version);
  // A line with no adjustment must not get through: add_adjustment treats every line without
  // QuantityAdjustment as having a ValueAdjustment and dereferences it.
  if (group == 0) invalid();
  check_ref(line.child("ItemRef"), version);
  if (const xml::Element* q = line.child("QuantityAdjustment")) {
    if (check_children(*q, {{"NewQuantity", Occurs::kRequired, 1}, {"QuantityDifference", Occurs::kRequired, 2}},
                       version) == 0)
      invalid();
    check_quantity(q->child("NewQuantity"));
    check_quantity(q->child("QuantityDifference"));
  }
  if (const xml::Element* v = line.child("ValueAdjustment")) {
    // Up to 8.0 a value line is NewQuantity?, NewValue; differences came with 10.0.
    check_children(*v,
                   {{"NewQuantity"},
                    {"QuantityDifference", Occurs::kOptional, 0, 100},
                    {"NewValue"},
                    {"ValueDifference", Occurs::kOptional, 0, 100}},
                   version);
    // The quantity may be left out altogether, which changes the value alone, but two forms of it
    // would contradict each other.
    if (v->child("NewQuantity") && v->child("QuantityDifference")) invalid();
    // The two tests are equal when both elements are there or both are absent, so exactly one of
    // NewValue and ValueDifference is demanded.
    if ((v->child("NewValue") != nullptr) == (v->child("ValueDifference") != nullptr)) invalid();
    check_quantity(v->child("NewQuantity"));
    check_quantity(v->child("QuantityDifference"));
    check_amount(v->child("NewValue"));
    check_amount(v->child("ValueDifference"));
  }
}

void validate_adjustment(const xml::Element& rq, int version) {
  check_attributes(rq, {"requestID"});
  check_children(rq, {{"InventoryAdjustmentAdd", Occurs::kRequired, 0, 0, Content::kAggregate, "defMacro"}}, version);
  // The dereference relies on the check above having required the element.
  const xml::Element& add = *rq.child("InventoryAdjustmentAdd");
  check_children(add,
                 {{"AccountRef", Occurs::kRequired, 0, 0, Content::kAggregate},
                  {"TxnDate"},
                  {"RefNumber"},
                  {"CustomerRef", Occurs::kOptional, 0, 0, Content::kAggregate},
                  {"ClassRef", Occurs::kOptional, 0, 0, Content::kAggregate},
                  {"Memo"},
                  {"InventoryAdjustmentLineAdd", Occurs::kSome, 0, 0, Content::kAggregate}},
                 version);
  check_ref(add.child("AccountRef"), version);
  check_ref(add.child("CustomerRef"), version);
  check_ref(add.child("ClassRef"), version);
  check_date(add.child("TxnDate"));
  // All lines are checked before the request is carried out, so a malformed last line stops the
  // whole adjustment.
  for (const xml::Element* line : add.children_named("InventoryAdjustmentLineAdd")) validate_line(*line, version);
}

// Built from the record found, not from the request, so both ListID and FullName appear even if
// only one was sent.
xml::Element ref_element(const std::string& name, const Record& r) {
  xml::Element ref(name);
  ref.add("ListID", r.id);
  ref.add("FullName", r.full_name);
  return ref;
}

// Quotes the FullName from the request, or its ListID if no name was given.
std::string bad_reference(const std::string& type, const xml::Element& ref) {
  return "There is an invalid reference to QuickBooks " + type + " \"" +
         ref.child_text("FullName", ref.child_text("ListID")) + "\" in the Inventory Adjustment.";
}

// The day is taken in the machine's local time zone, so near midnight it can differ from the UTC
// day.
std::string local_date(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Resolves the references, turns each line into differences against the books, and stores the
// result with a single insert. Every error status is returned before that insert, so a bad
// reference in a later line leaves no partial adjustment in the file.
xml::Element add_adjustment(Context& ctx, const xml::Element& rq) {
  const xml::Element& add = *rq.child("InventoryAdjustmentAdd");
  CompanyFile& file = ctx.file();
  const std::optional<Record> account = resolve_ref(file, *add.child("AccountRef"), {"Account"});
  if (!account) return status_reply(rq, 3140, bad_reference("Account", *add.child("AccountRef")));
  std::optional<Record> customer, klass;
  if (const xml::Element* c = add.child("CustomerRef")) {
    customer = resolve_ref(file, *c, {"Customer"});
    if (!customer) return status_reply(rq, 3140, bad_reference("Customer", *c));
  }
  if (const xml::Element* c = add.child("ClassRef")) {
    klass = resolve_ref(file, *c, {"Class"});
    if (!klass) return status_reply(rq, 3140, bad_reference("Class", *c));
  }
  // Read once, so the creation time, modification time, edit sequence and default date all come
  // from the same moment.
  const int64_t now = CompanyFile::now();
  const std::string date = add.child("TxnDate") ? add.child_text("TxnDate") : local_date(now);

  Record record;
  record.type = "InventoryAdjustment";
  record.id = file.new_txn_id();
  // The date is stored beside the XML as well, and the valuation sorts the transaction by this
  // field, so it must equal the TxnDate written below.
  record.txn_date = date;
  record.memo = add.child_text("Memo");
  xml::Element ret("InventoryAdjustmentRet");
  ret.add("TxnID", record.id);
  ret.add("TimeCreated", time_stamp(now));
  ret.add("TimeModified", time_stamp(now));
  ret.add("EditSequence", std::to_string(now));
  ret.children.push_back(ref_element("AccountRef", *account));
  ret.add("TxnDate", date);
  if (add.child("RefNumber")) ret.add("RefNumber", add.child_text("RefNumber"));
  if (customer) ret.children.push_back(ref_element("CustomerRef", *customer));
  if (klass) ret.children.push_back(ref_element("ClassRef", *klass));
  if (add.child("Memo")) ret.add("Memo", record.memo);

  // Lines on one item build on each other: the second sees the first's change.
  std::map<std::string, ItemPosition> books;
  for (const xml::Element* line : add.children_named("InventoryAdjustmentLineAdd")) {
    const xml::Element& item_ref = *line->child("ItemRef");
    const std::optional<Record> item = resolve_ref(file, item_ref, {"ItemInventory", "ItemInventoryAssembly"});
    if (!item) return status_reply(rq, 3140, bad_reference("Item", item_ref));
    auto at = books.find(item->id);
    // Looked up once per item, at the end of the adjustment's date. This adjustment is not in the
    // books yet, so the copy in the map has to carry the changes from line to line.
    if (at == books.end()) at = books.emplace(item->id, ctx.session.valuation_cache().position(item->id, date)).first;
    ItemPosition& pos = at->second;
    xml::Element& out = ret.add("InventoryAdjustmentLineRet");
    out.add("TxnLineID", file.new_txn_id());
    out.children.push_back(ref_element("ItemRef", *item));
    if (const xml::Element* q = line->child("QuantityAdjustment")) {
      // The subtraction applies to NewQuantity only: with 10 on hand, a NewQuantity of 12 gives 2,
      // while a QuantityDifference of 12 stays 12.
      const Quantity diff = q->child("QuantityDifference")
                                ? *parse_quantity(q->child_text("QuantityDifference"))
                                : *parse_quantity(q->child_text("NewQuantity")) - pos.quantity;
      // The value follows at the running average when the books are replayed.
      if (!pos.quantity.is_zero()) pos.value += round_cents(pos.value, diff, pos.quantity);
      pos.quantity += diff;
      // No ValueDifference is stored here on purpose: its absence makes the valuation book the
      // line at the average cost instead of a fixed amount.
      out.add("QuantityDifference", format_quantity(diff));
    } else {
      const xml::Element& v = *line->child("ValueAdjustment");
      // Stays zero if the line gives no quantity. Validation allows at most one of the two forms,
      // so the next two lines never both apply.
      Quantity qdiff;
      if (v.child("QuantityDifference")) qdiff = *parse_quantity(v.child_text("QuantityDifference"));
      if (v.child("NewQuantity")) qdiff = *parse_quantity(v.child_text("NewQuantity")) - pos.quantity;
      // NewValue is the total the item should be worth after the line, whatever its quantity does:
      // with 60.00 on the books and a NewValue of 45.00 the difference is -15.00.
      const Money vdiff = v.child("ValueDifference") ? *parse_money(v.child_text("ValueDifference"))
                                                     : *parse_money(v.child_text("NewValue")) - pos.value;
      // Applied only now, since both differences are measured against the position before this
      // line.
      pos.quantity += qdiff;
      pos.value += vdiff;
      out.add("QuantityDifference", format_quantity(qdiff));
      // Written even when it is zero, because its presence tells the valuation to take quantity
      // and value as given.
      out.add("ValueDifference", format_money(vdiff));
    }
  }
  // The text has to be made before ret is moved into the reply below.
  record.ret = xml::to_string(ret);
  file.insert(record);
  // Set after the insert, so the macro names a transaction that was stored. A macro name used
  // again points to the newer one.
  if (const std::string* macro = add.attribute("defMacro")) ctx.session.macros[*macro] = record.id;
  xml::Element rs = status_reply(rq, 0, "Status OK");
  rs.children.push_back(std::move(ret));
  return rs;
}

// The list is wider than the types the transaction queries serve, so it cannot be derived from
// their table.
const std::vector<std::string>& delete_types() {
  // clang-format off
  static const std::vector<std::string> t = {
      "ARRefundCreditCard", "Bill", "BillPaymentCheck", "BillPaymentCreditCard", "BuildAssembly", "Charge", "Check",
      "CreditCardCharge", "CreditCardCredit", "CreditMemo", "Deposit", "Estimate", "InventoryAdjustment", "Invoice",
      "ItemReceipt", "JournalEntry", "PurchaseOrder", "ReceivePayment", "SalesOrder", "SalesReceipt",
      "SalesTaxPaymentCheck", "TimeTracking", "VehicleMileage", "VendorCredit"};
  // clang-format on
  return t;
}

xml::Element delete_txn(Context& ctx, const xml::Element& rq) {
  const std::string type = rq.child_text("TxnDelType");
  const std::string id = rq.child_text("TxnID");
  // Fetched before the removal, because the reply still needs the RefNumber from the stored text.
  const std::optional<Record> found = ctx.file().find(id);
  // The removal is tried only if the id exists and has the named type. An unknown id, a wrong type
  // and a failed removal all get the same status.
  if (!found || found->type != type || !ctx.file().remove(id)) return status_reply(rq, 3120, not_found_message(id));
  xml::Element rs = status_reply(rq, 0, "Status OK");
  rs.add("TxnDelType", type);
  rs.add("TxnID", id);
  rs.add("TimeDeleted", time_stamp(CompanyFile::now()));
  const std::string ref = xml::parse_element(found->ret).child_text("RefNumber");
  if (!ref.empty()) rs.add("RefNumber", ref);
  return rs;
}

}  // namespace

void add_write_handlers(std::vector<Handler>& table) {
  // Marked as reading the books because the lines are measured against current positions;
  // begin_write brings the books up to date before it takes the write lock for such a request.
  table.push_back({"InventoryAdjustmentAddRq", 20, true, validate_adjustment, add_adjustment,
                   [](Context& ctx, xml::Element& rs) {
                     // Completes the reply only, so the stored quantity lines remain without a
                     // value. An error reply has no InventoryAdjustmentRet, hence the test.
                     if (xml::Element* ret = rs.child("InventoryAdjustmentRet")) fill_adjustment_values(ctx, *ret);
                   },
                   /*reads_books=*/true});
  table.push_back({"TxnDelRq", 11, true,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     // delete_txn reads both elements without checking that they are there, so
                     // they are required here.
                     check_children(rq, {{"TxnDelType", Occurs::kRequired}, {"TxnID", Occurs::kRequired}}, version);
                     check_enum(rq.child("TxnDelType"), delete_types());
                   },
                   delete_txn});
}

}  // namespace qbstandin::requests
