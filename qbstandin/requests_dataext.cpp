// Data extensions: definitions (query, add, delete) and values (add, modify)
// on the company record, on list records and on transactions. Owner ids are
// not case-sensitive in QuickBooks: they are kept and returned upper case.
// The status codes of refusals QuickBooks' documentation leaves open are the
// stand-in's choice (README.md).

#include "qbstandin/records.h"
#include "qbstandin/requests_internal.h"

namespace qbstandin::requests {

namespace {

// Answers the data extension requests by pairing a schema check with a run function for each one.
// The run functions rely on the check having passed: they dereference required children without
// testing them. A definition is keyed by its upper-case owner id and its name, and a value is
// written only when such a definition lists the type of the target object. Add and modify of a
// value share one validator and one writer, told apart by a bool. Refusals are returned before
// anything is stored.
const std::vector<std::string>& value_types() {
  static const std::vector<std::string> t = {"AMTTYPE",   "DATETIMETYPE", "INTTYPE",     "PERCENTTYPE",
                                             "PRICETYPE", "QUANTYPE",     "STR1024TYPE", "STR255TYPE"};
  return t;
}

// The strings double as record types: write_value hands the one from the request to resolve_ref,
// so a name here has to equal the type its records are stored under. Company is not a list type
// and is admitted separately by both validators.
const std::vector<std::string>& list_ext_types() {
  static const std::vector<std::string> t = {
      "Account",          "Customer",        "Employee",    "OtherName",     "Vendor",
      "ItemDiscount",     "ItemFixedAsset",  "ItemGroup",   "ItemInventory", "ItemInventoryAssembly",
      "ItemNonInventory", "ItemOtherCharge", "ItemPayment", "ItemSalesTax",  "ItemSalesTaxGroup",
      "ItemService"};
  return t;
}

// Compared with the type of the stored transaction in write_value, so the spelling must match that
// of the records.
const std::vector<std::string>& txn_ext_types() {
  // clang-format off
  static const std::vector<std::string> t = {
      "ARRefundCreditCard", "Bill", "BillPaymentCheck", "BillPaymentCreditCard", "BuildAssembly", "Charge", "Check",
      "CreditCardCharge", "CreditCardCredit", "CreditMemo", "Deposit", "Estimate", "InventoryAdjustment", "Invoice",
      "ItemReceipt", "JournalEntry", "PurchaseOrder", "ReceivePayment", "SalesOrder", "SalesReceipt",
      "SalesTaxPaymentCheck", "VendorCredit"};
  // clang-format on
  return t;
}

// Shared by the query and the add reply, so a definition looks the same in both. AssignToObject is
// repeated once per object, in stored order.
xml::Element def_ret(const DataExtDef& d) {
  xml::Element ret("DataExtDefRet");
  ret.add("OwnerID", d.owner_id);
  ret.add("DataExtName", d.name);
  ret.add("DataExtType", d.type);
  for (const std::string& a : d.assign_to) ret.add("AssignToObject", a);
  return ret;
}

// Both parts of the key are compared exactly, so the caller must pass the owner through
// upper_owner first. The result is a copy: changing it leaves the stored definition as it was.
std::optional<DataExtDef> find_def(CompanyFile& file, const std::string& owner, const std::string& name) {
  for (DataExtDef& d : file.data_ext_defs())
    if (d.owner_id == owner && d.name == name) return d;
  return std::nullopt;
}

xml::Element def_query(Context& ctx, const xml::Element& rq) {
  std::vector<std::string> owners, objects;
  for (const xml::Element* o : rq.children_named("OwnerID")) owners.push_back(upper_owner(o->text));
  for (const xml::Element* a : rq.children_named("AssignToObject")) objects.push_back(a->text);
  xml::Element rs = status_reply(rq, 0, "Status OK");
  for (const DataExtDef& d : ctx.file().data_ext_defs()) {
    // Without a filter every definition is wanted. With one this starts false and a single hit
    // turns it on: asked for Customer and Vendor, a definition assigned to Vendor alone is
    // returned. The validator puts the two filters in exclusive groups, so one request never mixes
    // them.
    bool wanted = owners.empty() && objects.empty();
    for (const std::string& o : owners) wanted = wanted || o == d.owner_id;
    for (const std::string& o : objects)
      for (const std::string& a : d.assign_to) wanted = wanted || o == a;
    if (wanted) rs.children.push_back(def_ret(d));
  }
  // Status data travels as attributes, so a reply without children means that no definition
  // matched.
  return rs.children.empty() ? status_reply(rq, 1, kNoMatch) : rs;
}

void validate_def_add(const xml::Element& rq, int version) {
  check_attributes(rq, {"requestID"});
  check_children(rq, {{"DataExtDefAdd", Occurs::kRequired, 0, 0, Content::kAggregate}}, version);
  // The check above throws when DataExtDefAdd is missing, so it has to come before this
  // dereference.
  const xml::Element& add = *rq.child("DataExtDefAdd");
  check_children(add,
                 {{"OwnerID", Occurs::kRequired},
                  {"DataExtName", Occurs::kRequired},
                  {"DataExtType", Occurs::kRequired},
                  {"AssignToObject", Occurs::kMany}},
                 version);
  check_enum(add.child("DataExtType"), value_types());
  for (const xml::Element* a : add.children_named("AssignToObject")) {
    // A definition may be assigned to any list type, to Company or to any transaction type, and
    // one request may mix the three.
    std::vector<std::string> objects = list_ext_types();
    objects.push_back("Company");
    for (const std::string& t : txn_ext_types()) objects.push_back(t);
    check_enum(a, objects);
    // Builds take extensions only from 5.0 on.
    if (a->text == "BuildAssembly" && version < 50) invalid();
  }
}

xml::Element def_add(Context& ctx, const xml::Element& rq) {
  const xml::Element& add = *rq.child("DataExtDefAdd");
  DataExtDef d;
  d.owner_id = upper_owner(add.child_text("OwnerID"));
  d.name = add.child_text("DataExtName");
  d.type = add.child_text("DataExtType");
  for (const xml::Element* a : add.children_named("AssignToObject")) d.assign_to.push_back(a->text);
  // A name of 31 chars passes and one of 32 is refused. size() counts bytes, not letters.
  if (d.name.size() > 31)
    return status_reply(rq, 3070, "The string \"" + d.name + "\" in the field \"DataExtName\" is too long.");
  // The name is taken only within one owner: the same DataExtName under another OwnerID is a
  // separate definition.
  if (find_def(ctx.file(), d.owner_id, d.name))
    return status_reply(rq, 3100, "The name \"" + d.name + "\" of the list element is already in use.");
  ctx.file().add_data_ext_def(d);
  xml::Element rs = status_reply(rq, 0, "Status OK");
  // Built from the normalised definition, so the reply shows the owner id in upper case however it
  // was sent.
  rs.children.push_back(def_ret(d));
  return rs;
}

xml::Element def_del(Context& ctx, const xml::Element& rq) {
  const std::string owner = upper_owner(rq.child_text("OwnerID"));
  const std::string name = rq.child_text("DataExtName");
  // The removal itself reports whether the definition existed, so no lookup is needed beforehand.
  if (!ctx.file().remove_data_ext_def(owner, name)) return status_reply(rq, 3120, not_found_message(name));
  xml::Element rs = status_reply(rq, 0, "Status OK");
  xml::Element& ret = rs.add("DataExtDefDelRet");
  ret.add("OwnerID", owner);
  ret.add("DataExtName", name);
  ret.add("TimeDeleted", time_stamp(CompanyFile::now()));
  return rs;
}

// DataExtAdd and DataExtMod share one shape; only Add takes a macro for the TxnID.
void validate_value(const xml::Element& rq, int version, bool add) {
  check_attributes(rq, {"requestID"});
  const char* body = add ? "DataExtAdd" : "DataExtMod";
  check_children(rq, {{body, Occurs::kRequired, 0, 0, Content::kAggregate}}, version);
  const xml::Element& e = *rq.child(body);
  // The three kinds of target are groups 1 to 3, while the owner, name and value stand in group 0
  // and are needed with each. TxnDataExtType with TxnID gives 2; adding a ListObjRef to them makes
  // the request invalid.
  const int group = check_children(e,
                                   {{"OwnerID", Occurs::kRequired},
                                    {"DataExtName", Occurs::kRequired},
                                    {"ListDataExtType", Occurs::kRequired, 1},
                                    {"ListObjRef", Occurs::kRequired, 1, 0, Content::kAggregate},
                                    {"TxnDataExtType", Occurs::kRequired, 2},
                                    {"TxnID", Occurs::kRequired, 2, 0, Content::kLeaf, add ? "useMacro" : nullptr},
                                    {"TxnLineID", Occurs::kOptional, 2},
                                    {"OtherDataExtType", Occurs::kRequired, 3},
                                    {"DataExtValue", Occurs::kRequired}},
                                   version);
  // Group 0 means that no target was named. This has to be refused here, because write_value takes
  // a request without the other two targets for a transaction and dereferences its TxnID.
  if (group == 0) invalid();
  // These checks run whichever group was chosen, so they are handed null for the children of the
  // absent targets.
  check_enum(e.child("ListDataExtType"), list_ext_types());
  check_ref(e.child("ListObjRef"), version);
  check_enum(e.child("TxnDataExtType"), txn_ext_types());
  check_enum(e.child("OtherDataExtType"), {"Company"});
  if (const xml::Element* t = e.child("TxnDataExtType"); t && t->text == "BuildAssembly" && version < 50) invalid();
}

// Works in a fixed order: find the target, find the definition, compare with the value already
// there, store, then stamp the record. With several things wrong, the first one in this order
// decides the status.
xml::Element write_value(Context& ctx, const xml::Element& rq, bool add) {
  const xml::Element& e = *rq.child(add ? "DataExtAdd" : "DataExtMod");
  CompanyFile& file = ctx.file();
  DataExtValue v;
  v.owner_id = upper_owner(e.child_text("OwnerID"));
  v.name = e.child_text("DataExtName");
  v.value = e.child_text("DataExtValue");
  std::string object_type;
  // Stays empty for the company, which makes the stamping step at the end skip it.
  std::optional<Record> owner_record;
  if (e.child("OtherDataExtType")) {
    v.object_id = "Company";
    object_type = "Company";
  } else if (const xml::Element* ref = e.child("ListObjRef")) {
    object_type = e.child_text("ListDataExtType");
    // Only the declared type is searched: a vendor's ListID sent with ListDataExtType Customer is
    // not found.
    owner_record = resolve_ref(file, *ref, {object_type});
    if (!owner_record)
      return status_reply(rq, 3120, not_found_message(ref->child_text("ListID", ref->child_text("FullName"))));
    v.object_id = owner_record->id;
  } else {
    object_type = e.child_text("TxnDataExtType");
    const xml::Element* txn = e.child("TxnID");
    std::string txn_id = txn->text;
    // With useMacro the text of TxnID is ignored and the id comes from the session, where the
    // macro must already be defined.
    if (const std::string* macro = txn->attribute("useMacro")) {
      const auto it = ctx.session.macros.find(*macro);
      if (it == ctx.session.macros.end()) return status_reply(rq, 9100, "The macro \"" + *macro + "\" is not defined.");
      txn_id = it->second;
    }
    owner_record = file.find(txn_id);
    // The lookup goes by id alone, so the type is compared here: an invoice's id sent as a Bill is
    // answered with 3120.
    if (!owner_record || owner_record->type != object_type) return status_reply(rq, 3120, not_found_message(txn_id));
    // A value on a line is kept apart: QuickBooks never returns line values.
    v.object_id = e.child("TxnLineID") ? e.child_text("TxnLineID") : owner_record->id;
  }
  const std::optional<DataExtDef> def = find_def(file, v.owner_id, v.name);
  bool assigned = false;
  if (def)
    for (const std::string& a : def->assign_to) assigned = assigned || a == object_type;
  // An unknown definition and one not assigned to this object type get the same reply, which names
  // the extension and not the target.
  if (!def || !assigned) return status_reply(rq, 3120, not_found_message(v.name));
  // The request carries no type; it is taken from the definition and decides the length limit
  // below.
  v.type = def->type;
  if (v.type == "STR255TYPE" && v.value.size() > 255)
    return status_reply(rq, 3070, "The string \"" + v.value + "\" in the field \"DataExtValue\" is too long.");
  bool exists = false;
  // Existence is judged per object, owner and name. This is what separates the two requests: Add
  // needs the value to be absent, Mod needs it to be present.
  for (const DataExtValue& old : file.data_ext_values(v.object_id, {v.owner_id})) exists = exists || old.name == v.name;
  if (add && exists)
    return status_reply(rq, 3180,
                        "There was an error when saving a data extension named \"" + v.name +
                            "\". QuickBooks error message: The data extension already has a value.");
  if (!add && !exists) return status_reply(rq, 3120, not_found_message(v.name));
  if (!add && v.value.empty()) return status_reply(rq, 3210, "The \"DataExtValue\" field has an invalid value \"\".");
  file.set_data_ext_value(v);
  // For a line value it is the transaction that gets stamped, although the value is stored under
  // the line's id.
  if (owner_record) {
    // A value written counts as a change of the record it sits on.
    xml::Element ret = xml::parse_element(owner_record->ret);
    // Read once, so that TimeModified and EditSequence describe the same moment. A record lacking
    // either element is left without it.
    const int64_t now = CompanyFile::now();
    if (xml::Element* m = ret.child("TimeModified")) m->text = time_stamp(now);
    if (xml::Element* s = ret.child("EditSequence")) s->text = std::to_string(now);
    // The edits were made on a parsed copy and reach the file only through this text and the
    // update after it.
    owner_record->ret = xml::to_string(ret);
    file.update(*owner_record);
  }
  xml::Element rs = status_reply(rq, 0, "Status OK");
  append_data_ext_rets(rs, {v});
  return rs;
}

}  // namespace

// Versions are in tenths, so 20 stands for 2.0. The query is the only entry here that does not
// write.
void add_dataext_handlers(std::vector<Handler>& table) {
  table.push_back({"DataExtDefQueryRq", 20, false,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     check_children(rq, {{"OwnerID", Occurs::kSome, 1}, {"AssignToObject", Occurs::kSome, 2}}, version);
                   },
                   def_query});
  table.push_back({"DataExtDefAddRq", 20, true, validate_def_add, def_add});
  table.push_back({"DataExtDefDelRq", 20, true,
                   [](const xml::Element& rq, int version) {
                     check_attributes(rq, {"requestID"});
                     check_children(rq, {{"OwnerID", Occurs::kRequired}, {"DataExtName", Occurs::kRequired}}, version);
                   },
                   def_del});
  // The bool must be the same in both lambdas: it picks the body element that one checks and the
  // other dereferences.
  table.push_back({"DataExtAddRq", 20, true,
                   [](const xml::Element& rq, int version) { validate_value(rq, version, true); },
                   [](Context& ctx, const xml::Element& rq) { return write_value(ctx, rq, true); }});
  table.push_back({"DataExtModRq", 20, true,
                   [](const xml::Element& rq, int version) { validate_value(rq, version, false); },
                   [](Context& ctx, const xml::Element& rq) { return write_value(ctx, rq, false); }});
}

}  // namespace qbstandin::requests
