// Session-level queries (host, company, preferences) and the list queries:
// accounts, classes, customers, the item types and unit-of-measure sets.
// A list query without ActiveStatus returns active records only, as
// QuickBooks' schema makes ActiveOnly the default.

#include "qbstandin/error.h"
#include "qbstandin/records.h"
#include "qbstandin/requests_internal.h"

namespace qbstandin::requests {

namespace {

// Answers the session queries and the list queries, all of them registered as reads. The host
// reply is built from the settings, while company and preferences return the first stored record
// of their type. List queries are driven by a table whose rows each supply a validator and a
// runner. The runner only describes how to select and shape records, and leaves paging and the
// final reply to answer_query.
xml::Element host_query(Context& ctx, const xml::Element& rq) {
  const Settings settings = ctx.file().settings();
  xml::Element rs = status_reply(rq, 0, "Status OK");
  xml::Element& ret = rs.add("HostRet");
  ret.add("ProductName", settings.product_name);
  ret.add("MajorVersion", std::to_string(settings.major_version));
  ret.add("MinorVersion", "0");
  // Fields newer than the declared version are left out, as QuickBooks does.
  if (ctx.version >= 30) ret.add("Country", "US");
  for (const std::string& v : supported_versions(settings)) ret.add("SupportedQBXMLVersion", v);
  // Tested a second time because the supported versions go between Country and these two fields. A
  // 2.0 request gets neither group, a 3.0 request gets both.
  if (ctx.version >= 30) {
    ret.add("IsAutomaticLogin", "false");
    ret.add("QBFileMode", settings.multi_user ? "MultiUser" : "SingleUser");
  }
  return rs;
}

// Meant for types that hold one record; of several, only the first is returned. The request is
// passed on so that its OwnerID elements can add data extensions to the record.
xml::Element single_record(Context& ctx, const xml::Element& rq, const std::string& type) {
  const std::vector<Record> found = ctx.file().records(type);
  if (found.empty()) return status_reply(rq, 1, kNoMatch);
  xml::Element rs = status_reply(rq, 0, "Status OK");
  rs.children.push_back(record_ret(ctx.file(), found.front(), rq));
  return rs;
}

// One list query: its record type, whether it pages, and what more it filters on.
struct ListQuery {
  const char* request;
  // The type the records are stored under, which is also the one used for lookups by id and name.
  const char* type;
  int since;
  // Read by both the validator and the plan, so the attributes accepted and the paging offered
  // agree.
  bool iterator;
  // Decides whether OwnerID is accepted as a child; without it a request that has one is invalid.
  bool owner_ids;
  bool account_type;
};

const std::vector<std::string>& account_types() {
  // clang-format off
  static const std::vector<std::string> t = {
      "AccountsPayable", "AccountsReceivable", "Bank", "CostOfGoodsSold", "CreditCard", "Equity", "Expense",
      "FixedAsset", "Income", "LongTermLiability", "NonPosting", "OtherAsset", "OtherCurrentAsset",
      "OtherCurrentLiability", "OtherExpense", "OtherIncome"};
  // clang-format on
  return t;
}

std::vector<Slot> list_slots(const ListQuery& q) {
  // ListID, FullName and the filters are three exclusive ways to select, so MaxReturned cannot
  // accompany a ListID. OwnerID only shapes the reply; it is in group 0 and goes with each of
  // them, from version 2.0 on.
  std::vector<Slot> slots = {{"ListID", Occurs::kSome, 1},
                             {"FullName", Occurs::kSome, 2},
                             {"MaxReturned", Occurs::kOptional, 3},
                             {"ActiveStatus", Occurs::kOptional, 3}};
  if (q.account_type) slots.push_back({"AccountType", Occurs::kMany, 3});
  if (q.owner_ids) slots.push_back({"OwnerID", Occurs::kMany, 0, 20});
  return slots;
}

void validate_list(const ListQuery& q, const xml::Element& rq, int version) {
  check_query_attributes(rq, q.iterator, version);
  check_children(rq, list_slots(q), version);
  check_positive_int(rq.child("MaxReturned"));
  check_enum(rq.child("ActiveStatus"), {"ActiveOnly", "InactiveOnly", "All"});
  for (const xml::Element* t : rq.children_named("AccountType")) check_enum(t, account_types());
}

xml::Element run_list(const ListQuery& q, Context& ctx, const xml::Element& rq) {
  QueryPlan plan;
  plan.iterator_capable = q.iterator;
  // The lambdas hold references to the arguments of this call. That works because the plan is used
  // up by answer_query before run_list returns; a plan kept longer would dangle.
  plan.shape = [&ctx, &rq](const Record& r) { return record_ret(ctx.file(), r, rq); };
  plan.select = [&ctx, &rq, &q]() {
    const std::string type = q.type;
    // Lookups by id or name return before the ActiveStatus filter below is reached.
    if (rq.child("ListID")) return select_by_id(ctx.file(), type, rq.children_named("ListID"));
    if (rq.child("FullName")) return select_by_name(ctx.file(), type, rq.children_named("FullName"));
    // The default is filled in here because the validator accepts a request without the element.
    const std::string status = rq.child_text("ActiveStatus", "ActiveOnly");
    std::vector<std::string> wanted_types;
    for (const xml::Element* t : rq.children_named("AccountType")) wanted_types.push_back(t->text);
    Selection s;
    for (Record& r : ctx.file().records(type)) {
      // For All neither test applies, so active and inactive records both pass.
      if ((status == "ActiveOnly" && !r.active) || (status == "InactiveOnly" && r.active)) continue;
      if (!wanted_types.empty()) {
        // The account type is read from the record's XML, so each record is parsed, but only when
        // the request filters on it. Several AccountType elements widen the result: Bank and
        // Income return accounts of either type.
        const std::string mine = xml::parse_element(r.ret).child_text("AccountType");
        bool wanted = false;
        for (const std::string& w : wanted_types) wanted = wanted || w == mine;
        if (!wanted) continue;
      }
      s.records.push_back(std::move(r));
    }
    return s;
  };
  return answer_query(ctx, rq, plan);
}

}  // namespace

void add_session_handlers(std::vector<Handler>& table) {
  table.push_back({"HostQueryRq", 10, false,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     // With no slots listed, any child element makes the request invalid.
                     check_children(rq, {}, version);
                   },
                   host_query});
  table.push_back({"CompanyQueryRq", 10, false,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     // The request exists from 1.0 but OwnerID from 2.0, so a 1.0 document that
                     // carries one is invalid.
                     check_children(rq, {{"OwnerID", Occurs::kMany, 0, 20}}, version);
                   },
                   [](Context& ctx, const xml::Element& rq) { return single_record(ctx, rq, "Company"); }});
  table.push_back({"PreferencesQueryRq", 11, false,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     check_children(rq, {}, version);
                   },
                   [](Context& ctx, const xml::Element& rq) { return single_record(ctx, rq, "Preferences"); }});
}

void add_list_handlers(std::vector<Handler>& table) {
  // The rows must be static: the handlers below keep references to them and run long after this
  // function has returned.
  static const ListQuery queries[] = {
      {"AccountQueryRq", "Account", 10, false, true, true},
      {"ClassQueryRq", "Class", 10, false, false, false},
      {"CustomerQueryRq", "Customer", 10, true, true, false},
      {"ItemInventoryQueryRq", "ItemInventory", 10, true, true, false},
      {"ItemInventoryAssemblyQueryRq", "ItemInventoryAssembly", 20, true, true, false},
      {"ItemNonInventoryQueryRq", "ItemNonInventory", 10, true, true, false},
      {"ItemServiceQueryRq", "ItemService", 10, true, true, false},
      {"ItemOtherChargeQueryRq", "ItemOtherCharge", 10, true, true, false},
      {"UnitOfMeasureSetQueryRq", "UnitOfMeasureSet", 70, false, false, false},
  };
  for (const ListQuery& q : queries) {
    // Each lambda captures its row, not the loop, so a new list query needs only a new row,
    // provided its filters are among those list_slots can offer.
    table.push_back({q.request, q.since, false,
                     [&q](const xml::Element& rq, int version) { validate_list(q, rq, version); },
                     [&q](Context& ctx, const xml::Element& rq) { return run_list(q, ctx, rq); }});
  }
}

}  // namespace qbstandin::requests
