// The transaction queries: bills, item receipts, checks, invoices, sales
// receipts, credit memos, inventory adjustments and builds. Lines come back
// only when IncludeLineItems (IncludeComponentLineItems for builds) is true;
// a date range includes both of its days.

#include "qbstandin/money.h"
#include "qbstandin/records.h"
#include "qbstandin/requests_internal.h"
#include "qbstandin/valuation.h"

namespace qbstandin::requests {

namespace {

// One row describes one query request, so validation, selection and shaping share the same code
// and differ only by these fields.
struct TxnQuery {
  const char* request;
  const char* type;
  int since;
  bool build;        // BuildAssemblyQuery: ItemFilter, PendingStatus, component lines
  bool item_filter;  // InventoryAdjustmentQuery has one too
};

// Validation and run_txn both ask here, so the switch that is accepted is also the one that is
// read.
const char* lines_switch(const TxnQuery& q) { return q.build ? "IncludeComponentLineItems" : "IncludeLineItems"; }

// TxnID, RefNumber and the filters carry the numbers 1, 2 and 3, matching the three ways
// select_txns picks records. A filter added here also needs handling there.
std::vector<Slot> txn_slots(const TxnQuery& q) {
  std::vector<Slot> slots = {{"TxnID", Occurs::kSome, 1},
                             {"RefNumber", Occurs::kSome, 2},
                             {"MaxReturned", Occurs::kOptional, 3},
                             {"TxnDateRangeFilter", Occurs::kOptional, 3, 0, Content::kAggregate}};
  if (!q.build) slots.push_back({"AccountFilter", Occurs::kOptional, 3, 0, Content::kAggregate});
  if (q.item_filter) slots.push_back({"ItemFilter", Occurs::kOptional, 3, 0, Content::kAggregate});
  if (q.build) slots.push_back({"PendingStatus", Occurs::kOptional, 3});
  slots.push_back({lines_switch(q)});
  slots.push_back({"OwnerID", Occurs::kMany, 0, 20});
  return slots;
}

void validate_txn(const TxnQuery& q, const xml::Element& rq, int version) {
  check_query_attributes(rq, true, version);
  check_children(rq, txn_slots(q), version);
  check_positive_int(rq.child("MaxReturned"));
  if (const xml::Element* range = rq.child("TxnDateRangeFilter")) {
    check_children(*range, {{"FromTxnDate"}, {"ToTxnDate"}}, version);
    check_date(range->child("FromTxnDate"));
    check_date(range->child("ToTxnDate"));
  }
  check_list_filter(rq.child("AccountFilter"), version);
  check_list_filter(rq.child("ItemFilter"), version);
  check_enum(rq.child("PendingStatus"), {"All", "PendingOnly", "NotPendingOnly"});
  check_bool(rq.child(lines_switch(q)));
}

// Matches by ending, so "APAccountRef" counts as well as "AccountRef". The size test comes first
// because size() - 10 would wrap around for a shorter name.
bool is_account_ref(const std::string& name) {
  return name.size() >= 10 && name.compare(name.size() - 10, 10, "AccountRef") == 0;
}

// A build names its product in ItemInventoryAssemblyRef and its components in ItemRef, so an item
// filter finds it by either.
bool is_item_ref(const std::string& name) { return name == "ItemRef" || name == "ItemInventoryAssemblyRef"; }

// TxnID decides alone if present, then RefNumber; the date, pending and reference filters are
// looked at only when neither was sent.
Selection select_txns(const TxnQuery& q, Context& ctx, const xml::Element& rq) {
  CompanyFile& file = ctx.file();
  if (rq.child("TxnID")) return select_by_id(file, q.type, rq.children_named("TxnID"));
  // Read once up front, so that several RefNumbers in a request do not each fetch the records
  // again.
  const std::vector<Record> all = rq.child("RefNumber") ? file.records(q.type) : std::vector<Record>{};
  Selection s;
  if (rq.child("RefNumber")) {
    for (const xml::Element* ref : rq.children_named("RefNumber")) {
      bool any = false;
      // The loop does not stop at the first hit, because several transactions may share a
      // RefNumber and all of them are returned.
      for (const Record& r : all) {
        if (xml::parse_element(r.ret).child_text("RefNumber") == ref->text) {
          s.records.push_back(r);
          any = true;
        }
      }
      if (!any && s.missing.empty()) s.missing = ref->text;
    }
    return s;
  }
  const xml::Element* range = rq.child("TxnDateRangeFilter");
  const std::string from = range ? range->child_text("FromTxnDate") : std::string();
  const std::string to = range ? range->child_text("ToTxnDate") : std::string();
  const xml::Element* accounts = rq.child("AccountFilter");
  const xml::Element* items = rq.child("ItemFilter");
  const std::string pending = rq.child_text("PendingStatus", "All");
  for (Record& r : file.transactions(q.type, from, to)) {
    // Only builds accept PendingStatus; for the other types it stays "All" and nothing is skipped
    // here.
    if ((pending == "PendingOnly" && !r.pending) || (pending == "NotPendingOnly" && r.pending)) continue;
    // The stored text is parsed only if a filter needs it. Both filters must match, and they look
    // at the stored lines, so a transaction can match on a line that the reply then leaves out.
    if (accounts || items) {
      const xml::Element ret = xml::parse_element(r.ret);
      if (accounts && !matches_ref_filter(ret, *accounts, is_account_ref)) continue;
      if (items && !matches_ref_filter(ret, *items, is_item_ref)) continue;
    }
    s.records.push_back(std::move(r));
  }
  return s;
}

xml::Element run_txn(const TxnQuery& q, Context& ctx, const xml::Element& rq) {
  QueryPlan plan;
  plan.iterator_capable = true;
  if (const xml::Element* range = rq.child("TxnDateRangeFilter")) {
    const std::string from = range->child_text("FromTxnDate"), to = range->child_text("ToTxnDate");
    // Fixed-width year-month-day text sorts like the dates themselves, so a string comparison is
    // enough. Equal dates pass, and a range with one open end is not refused.
    if (!from.empty() && !to.empty() && from > to)
      plan.refused = std::make_pair(3030, std::string("Invalid date range: From date is greater than To date."));
  }
  const bool lines = rq.child_text(lines_switch(q)) == "true";
  const RecordType* type = record_type(q.type);
  // ctx and rq are captured by reference, which holds because the plan is used up by answer_query
  // before this function returns.
  plan.shape = [&ctx, &rq, lines, type](const Record& r) {
    xml::Element ret = record_ret(ctx.file(), r, rq);
    // Values are filled in only when lines are kept; without lines there is nothing to carry them.
    if (!lines)
      for (const char* l : type->lines) ret.remove_children(l);
    else if (r.type == "InventoryAdjustment")
      fill_adjustment_values(ctx, ret);
    return ret;
  };
  plan.select = [&q, &ctx, &rq]() { return select_txns(q, ctx, rq); };
  return answer_query(ctx, rq, plan);
}

}  // namespace

// Changes only the element passed in, never the stored record. The query and the add handler both
// use it.
void fill_adjustment_values(Context& ctx, xml::Element& ret) {
  // A quantity line is stored with its quantity alone, since its value follows
  // the running average wherever the books change before it; QuickBooks'
  // line always carries the value, so it is read from the books as they are.
  const std::string id = ret.child_text("TxnID");
  int index = 0;
  for (xml::Element& line : ret.children) {
    if (line.name != "InventoryAdjustmentLineRet") continue;
    // Every adjustment line is counted, even one skipped below, because the valuation numbers them
    // the same way. With a value line first and a quantity line second, the second is asked for as
    // 1.
    const int at = index++;
    if (line.child("ValueDifference")) continue;
    // A line the books do not hold, such as one for an unknown item, shows a zero change.
    const Money change = ctx.session.valuation_cache().line_value_change(id, at).value_or(Money{});
    // This adds to the line and not to ret.children, so the running loop stays valid.
    line.add("ValueDifference", format_money(change));
  }
}

void add_txn_handlers(std::vector<Handler>& table) {
  // Static because the handlers below capture their row by reference and are called long after
  // this function has returned.
  static const TxnQuery queries[] = {
      {"BillQueryRq", "Bill", 10, false, false},
      {"ItemReceiptQueryRq", "ItemReceipt", 30, false, false},
      {"CheckQueryRq", "Check", 10, false, false},
      {"InvoiceQueryRq", "Invoice", 10, false, false},
      {"SalesReceiptQueryRq", "SalesReceipt", 10, false, false},
      {"CreditMemoQueryRq", "CreditMemo", 10, false, false},
      {"InventoryAdjustmentQueryRq", "InventoryAdjustment", 20, false, true},
      {"BuildAssemblyQueryRq", "BuildAssembly", 50, true, true},
  };
  for (const TxnQuery& q : queries) {
    table.push_back({q.request, q.since, false,
                     [&q](const xml::Element& rq, int version) { validate_txn(q, rq, version); },
                     [&q](Context& ctx, const xml::Element& rq) { return run_txn(q, ctx, rq); }});
  }
}

}  // namespace qbstandin::requests
