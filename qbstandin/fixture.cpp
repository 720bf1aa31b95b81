#include "qbstandin/fixture.h"

// The fixture format: one XML document, root <Company>, whose children are
// records written the way QuickBooks returns them (<AccountRet>, <ClassRet>,
// <CustomerRet>, <VendorRet>, <ItemInventoryRet>, <ItemInventoryAssemblyRet>,
// <ItemNonInventoryRet>, <ItemServiceRet>, <ItemOtherChargeRet>,
// <UnitOfMeasureSetRet>, <CompanyRet>, <PreferencesRet>, <BillRet>,
// <ItemReceiptRet>, <CheckRet>, <InvoiceRet>, <SalesReceiptRet>,
// <CreditMemoRet>, <InventoryAdjustmentRet>, <BuildAssemblyRet>), in the
// order they were entered: file order is entry order, which decides the
// valuation of transactions dated the same day. Besides them:
//   <DataExtDefRet>  a data-extension definition (OwnerID, DataExtName,
//                    DataExtType, AssignToObject*); a <DataExtRet> inside a
//                    record is that record's value of a defined extension.
//   <StandIn>        at most one: <ProductName>, <MajorVersion>, repeated
//                    <SupportedQBXMLVersion>, <QuickBooksMode>SingleUser|
//                    MultiUser</QuickBooksMode>, and faults
//                    <Fault request="N" hresult="0x..." description="..."/> or
//                    <Fault requestName="XxxRq" statusCode="N" statusMessage="..."/>.
// A fixture stays short because what QuickBooks would fill in may be left
// out: ListID, TxnID, TxnLineID, FullName (from Name and the ParentRef),
// EditSequence, TimeCreated and TimeModified are added in their schema
// places, and a reference (ItemRef, AccountRef, ParentRef, ...) may name its
// record by FullName alone (or ListID alone): the other half is filled in. A
// record may refer to one written after it. Owner ids are kept upper case.
// The company record and the preferences are made when the fixture has none.
//
// Anything that could not have come from QuickBooks (an unknown record type,
// a reference to nothing, a date that is no day, a number that is none, a
// value of an undefined extension) refuses the whole fixture with a message
// naming the record (type, position and name) and the field; no file is left.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "qbstandin/error.h"
#include "qbstandin/money.h"
#include "qbstandin/records.h"

namespace qbstandin {

namespace {

StandInError refused(const std::string& what) { return StandInError(kUnexpected, what); }

struct Entry {
  xml::Element ret;
  const RecordType* type = nullptr;
  std::string where;  // "ItemInventoryRet #4 (Widget)", for messages
  Record record;
  bool naming = false;  // its FullName is being worked out (catches ParentRef circles)
};

// Fields read as numbers by the books and the programs.
const std::set<std::string>& numeric_fields() {
  static const std::set<std::string> names = {
      "Quantity", "Amount",          "Cost",           "Rate",        "QuantityDifference", "ValueDifference",
      "NewValue", "NewQuantity",     "QuantityOnHand", "AverageCost", "PurchaseCost",       "SalesPrice",
      "Price",    "QuantityToBuild", "QuantityNeeded", "TotalAmount", "Subtotal",           "ConversionRatio"};
  return names;
}

// The transactions whose Ret carries IsPending.
const std::set<std::string>& pending_types() {
  static const std::set<std::string> names = {"Invoice", "SalesReceipt", "CreditMemo", "BuildAssembly"};
  return names;
}

class FixtureReader {
 public:
  explicit FixtureReader(CompanyFile& file) : file_(file) {}

  void read(const xml::Element& root) {
    if (root.name != "Company") throw refused("the fixture's root element must be <Company>, not <" + root.name + ">");
    int position = 0;
    for (const xml::Element& child : root.children) {
      ++position;
      if (child.name == "StandIn") {
        if (have_settings_) throw refused("<StandIn> is given twice");
        read_settings(child);
        have_settings_ = true;
      } else if (child.name == "DataExtDefRet") {
        read_definition(child, position);
      } else {
        add_entry(child, position);
      }
    }
    if (!have_company_) add_entry(default_company(), 0);
    if (!have_preferences_) add_entry(default_preferences(), 0);
    for (Entry& e : entries_) name_list_record(e);
    for (Entry& e : entries_) complete(e);
  }

  void write() {
    file_.set_settings(settings_);
    file_.set_faults(faults_);
    for (const DataExtDef& d : definitions_) file_.add_data_ext_def(d);
    for (Entry& e : entries_) {
      e.record.ret = xml::to_string(e.ret);
      file_.insert(e.record);
    }
    for (const DataExtValue& v : values_) file_.set_data_ext_value(v);
  }

 private:
  void read_settings(const xml::Element& s) {
    for (const xml::Element& c : s.children) {
      if (c.name == "ProductName") {
        settings_.product_name = c.text;
      } else if (c.name == "MajorVersion") {
        settings_.major_version = whole_number(c.text, "StandIn", "MajorVersion");
      } else if (c.name == "SupportedQBXMLVersion") {
        settings_.versions.push_back(c.text);
      } else if (c.name == "QuickBooksMode") {
        if (c.text != "SingleUser" && c.text != "MultiUser")
          throw refused("StandIn: QuickBooksMode must be SingleUser or MultiUser, not \"" + c.text + "\"");
        settings_.multi_user = c.text == "MultiUser";
      } else if (c.name == "Fault") {
        faults_.push_back(read_fault(c));
      } else {
        throw refused("StandIn: unknown setting <" + c.name + ">");
      }
    }
  }

  Fault read_fault(const xml::Element& f) {
    Fault fault;
    const auto attr = [&](const char* n) {
      const std::string* v = f.attribute(n);
      return v ? *v : std::string();
    };
    if (f.attribute("request")) {
      fault.request_number = whole_number(attr("request"), "StandIn Fault", "request");
      if (fault.request_number < 1) throw refused("StandIn Fault: request must be 1 or more");
      const std::string hr = attr("hresult");
      char* end = nullptr;
      const unsigned long value = std::strtoul(hr.c_str(), &end, 16);
      if (hr.size() < 3 || hr.compare(0, 2, "0x") != 0 || *end != '\0' || value > 0xFFFFFFFFul)
        throw refused("StandIn Fault: hresult \"" + hr + "\" is no 0x... number");
      fault.hresult = static_cast<int32_t>(static_cast<uint32_t>(value));
      fault.description = attr("description");
    } else if (f.attribute("requestName")) {
      fault.request_name = attr("requestName");
      fault.status_code = whole_number(attr("statusCode"), "StandIn Fault", "statusCode");
      fault.status_message = attr("statusMessage");
    } else {
      throw refused("StandIn Fault: needs request= or requestName=");
    }
    return fault;
  }

  static int whole_number(const std::string& text, const std::string& where, const std::string& field) {
    size_t used = 0;
    int n = 0;
    try {
      n = std::stoi(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text.size()) throw refused(where + ": " + field + " \"" + text + "\" is no whole number");
    return n;
  }

  void read_definition(const xml::Element& d, int position) {
    const std::string where = "DataExtDefRet #" + std::to_string(position);
    DataExtDef def;
    def.owner_id = upper_owner(d.child_text("OwnerID"));
    def.name = d.child_text("DataExtName");
    def.type = d.child_text("DataExtType");
    for (const xml::Element* a : d.children_named("AssignToObject")) def.assign_to.push_back(a->text);
    if (def.owner_id.empty()) throw refused(where + ": OwnerID missing");
    if (def.name.empty()) throw refused(where + ": DataExtName missing");
    if (def.type.empty()) throw refused(where + ": DataExtType missing");
    for (const DataExtDef& other : definitions_)
      if (other.owner_id == def.owner_id && other.name == def.name)
        throw refused(where + ": DataExtName \"" + def.name + "\" is defined twice");
    definitions_.push_back(def);
  }

  void add_entry(const xml::Element& ret, int position) {
    const std::string& n = ret.name;
    const RecordType* type = nullptr;
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "Ret") == 0) type = record_type(n.substr(0, n.size() - 3));
    const std::string where = n + " #" + std::to_string(position);
    if (!type) throw refused(where + ": unknown record type <" + n + ">");
    if (type->kind == RecordKind::kCompany) {
      if (have_company_) throw refused(where + ": a second CompanyRet");
      have_company_ = true;
    }
    if (type->kind == RecordKind::kPreferences) {
      if (have_preferences_) throw refused(where + ": a second PreferencesRet");
      have_preferences_ = true;
    }
    Entry e;
    e.ret = ret;
    e.type = type;
    e.where = where;
    const std::string name = ret.child_text("Name", ret.child_text("RefNumber"));
    if (!name.empty()) e.where += " (" + name + ")";
    e.record.type = type->name;
    entries_.push_back(std::move(e));
  }

  static xml::Element default_company() {
    xml::Element c("CompanyRet");
    c.add("IsSampleCompany", "false");
    c.add("CompanyName", "Stand-in Company");
    return c;
  }

  static xml::Element default_preferences() {
    xml::Element p("PreferencesRet");
    xml::Element& m = p.add("MultiCurrencyPreferences");
    m.add("IsMultiCurrencyOn", "false");
    return p;
  }

  // First pass: every list record gets its ListID and FullName, so that
  // references may point forward.
  void name_list_record(Entry& e) {
    if (e.type->kind != RecordKind::kList) return;
    if (!e.ret.child("ListID")) e.ret.add("ListID", file_.new_list_id());
    e.record.id = e.ret.child_text("ListID");
    if (by_id_.count(e.record.id)) throw refused(e.where + ": ListID \"" + e.record.id + "\" is used twice");
    by_id_[e.record.id] = &e;
  }

  std::string full_name_of(Entry& e) {
    if (!e.record.full_name.empty()) return e.record.full_name;
    const std::string name = e.ret.child_text("Name");
    if (name.empty()) throw refused(e.where + ": Name missing");
    if (e.naming) throw refused(e.where + ": ParentRef goes round in a circle");
    e.naming = true;
    std::string full = name;
    if (const xml::Element* parent = e.ret.child("ParentRef")) {
      Entry* p = nullptr;
      if (const xml::Element* id = parent->child("ListID")) {
        const auto it = by_id_.find(id->text);
        if (it != by_id_.end() && it->second->type == e.type) p = it->second;
      } else {
        const std::string parent_name = parent->child_text("FullName");
        const size_t colon = parent_name.rfind(':');
        const std::string last = colon == std::string::npos ? parent_name : parent_name.substr(colon + 1);
        for (Entry& other : entries_) {
          if (other.type != e.type || &other == &e || other.ret.child_text("Name") != last) continue;
          if (full_name_of(other) == parent_name) p = &other;
        }
      }
      if (!p) throw refused(e.where + ": ParentRef names no " + std::string(e.type->name) + " of the fixture");
      full = full_name_of(*p) + ":" + name;
    }
    e.naming = false;
    e.record.full_name = full;
    return full;
  }

  Entry* find_list(const std::vector<std::string>& targets, const xml::Element& ref) {
    const xml::Element* id = ref.child("ListID");
    const xml::Element* name = ref.child("FullName");
    for (const std::string& t : targets) {
      for (Entry& other : entries_) {
        if (other.type->kind != RecordKind::kList || t != other.type->name) continue;
        if (id ? other.record.id == id->text : name && full_name_of(other) == name->text) return &other;
      }
    }
    return nullptr;
  }

  // Second pass: fill in what QuickBooks would have, resolve references, check
  // values, and take the data extensions out into their own table.
  void complete(Entry& e) {
    const int64_t now = CompanyFile::now();
    const std::string stamp = time_stamp(now);
    if (e.type->kind == RecordKind::kList) {
      const std::string full = full_name_of(e);
      if (e.type->has_full_name && !e.ret.child("FullName"))
        insert_after(e.ret, "Name", xml::Element("FullName", full));
      if (e.type->has_full_name && e.ret.child_text("FullName") != full)
        throw refused(e.where + ": FullName \"" + e.ret.child_text("FullName") +
                      "\" does not match Name and ParentRef");
      e.record.active = e.ret.child_text("IsActive", "true") != "false";
    } else if (e.type->kind == RecordKind::kTransaction) {
      if (!e.ret.child("TxnID")) e.ret.add("TxnID", file_.new_txn_id());
      e.record.id = e.ret.child_text("TxnID");
      if (!txn_ids_.insert(e.record.id).second)
        throw refused(e.where + ": TxnID \"" + e.record.id + "\" is used twice");
      if (!e.ret.child("TxnDate")) throw refused(e.where + ": TxnDate missing");
      e.record.txn_date = e.ret.child_text("TxnDate");
      e.record.memo = e.ret.child_text("Memo");
      if (const xml::Element* pending = e.ret.child("IsPending")) {
        // Only sales and builds can wait as pending; the books would otherwise
        // leave out a purchase or adjustment QuickBooks always counts.
        if (!pending_types().count(e.type->name))
          throw refused(e.where + ": IsPending: a " + std::string(e.type->name) + " has no pending state");
        if (pending->text != "true" && pending->text != "false")
          throw refused(e.where + ": IsPending \"" + pending->text + "\" is neither true nor false");
      }
      e.record.pending = e.ret.child_text("IsPending") == "true";
      fill_line_ids(e.ret, *e.type);
    } else {
      e.record.id = e.type->name;
    }
    if (e.type->kind == RecordKind::kList || e.type->kind == RecordKind::kTransaction) {
      if (!e.ret.child("TimeCreated")) e.ret.add("TimeCreated", stamp);
      if (!e.ret.child("TimeModified")) e.ret.add("TimeModified", stamp);
      if (!e.ret.child("EditSequence")) e.ret.add("EditSequence", std::to_string(now));
      const bool list = e.type->kind == RecordKind::kList;
      put_first(e.ret, {list ? "ListID" : "TxnID", "TimeCreated", "TimeModified", "EditSequence"});
    }
    check_fields(e, e.ret);
    take_data_exts(e);
  }

  void fill_line_ids(xml::Element& ret, const RecordType& type) {
    for (xml::Element& line : ret.children) {
      bool is_line = false;
      for (const char* l : type.lines) is_line = is_line || line.name == l;
      // A build's component lines carry no line id in QuickBooks' replies.
      if (!is_line || line.name == "ComponentItemLineRet") continue;
      if (!line.child("TxnLineID"))
        line.children.insert(line.children.begin(), xml::Element("TxnLineID", file_.new_txn_id()));
      fill_line_ids(line, type);  // lines inside a group
    }
  }

  void check_fields(Entry& e, xml::Element& el) {
    for (xml::Element& c : el.children) {
      if (c.name == "DataExtRet") continue;
      const std::vector<std::string> targets = reference_targets(c.name, e.type->name);
      if (!targets.empty() && (c.child("ListID") || c.child("FullName"))) {
        Entry* target = find_list(targets, c);
        if (!target) {
          const std::string* n = c.child("ListID") ? &c.child("ListID")->text : &c.child("FullName")->text;
          throw refused(e.where + ": " + c.name + " \"" + *n + "\" names no record of the fixture");
        }
        c.children.clear();
        c.add("ListID", target->record.id);
        c.add("FullName", full_name_of(*target));
        continue;
      }
      if (c.children.empty()) {
        const bool date_field = c.name.size() >= 4 && c.name.compare(c.name.size() - 4, 4, "Date") == 0;
        if (date_field && !is_valid_date(c.text))
          throw refused(e.where + ": " + c.name + " \"" + c.text + "\" is no date (YYYY-MM-DD)");
        if ((c.name == "TimeCreated" || c.name == "TimeModified") && !is_valid_date_time(c.text))
          throw refused(e.where + ": " + c.name + " \"" + c.text + "\" is no date and time");
        if (c.name == "ExchangeRate" && !parse_exchange_rate(c.text))
          throw refused(e.where + ": ExchangeRate \"" + c.text + "\" is no exchange rate (a number above zero)");
        if (numeric_fields().count(c.name)) {
          const std::optional<Quantity> number = parse_quantity(c.text);
          if (!number) throw refused(e.where + ": " + c.name + " \"" + c.text + "\" is no number");
          if (!within_limits(*number))
            throw refused(e.where + ": " + c.name + " \"" + c.text + "\" is out of range (10000000000 or more)");
        }
      } else {
        check_fields(e, c);
      }
    }
  }

  void take_data_exts(Entry& e) {
    for (const xml::Element* d : e.ret.children_named("DataExtRet")) {
      DataExtValue v;
      v.owner_id = upper_owner(d->child_text("OwnerID"));
      v.name = d->child_text("DataExtName");
      v.value = d->child_text("DataExtValue");
      v.object_id = e.record.id;
      const DataExtDef* def = nullptr;
      for (const DataExtDef& candidate : definitions_)
        if (candidate.owner_id == v.owner_id && candidate.name == v.name) def = &candidate;
      if (!def)
        throw refused(e.where + ": DataExtRet \"" + v.name + "\" of owner " + v.owner_id + " has no DataExtDefRet");
      // QuickBooks takes a value only on the kinds of record its definition names.
      bool assigned = false;
      for (const std::string& a : def->assign_to) assigned = assigned || a == e.type->name;
      if (!assigned)
        throw refused(e.where + ": DataExtRet \"" + v.name + "\": its DataExtDefRet has no AssignToObject " +
                      e.type->name);
      v.type = def->type;
      values_.push_back(v);
    }
    e.ret.remove_children("DataExtRet");
  }

  CompanyFile& file_;
  Settings settings_;
  std::vector<Fault> faults_;
  std::vector<DataExtDef> definitions_;
  std::vector<DataExtValue> values_;
  std::vector<Entry> entries_;  // stable once read: entries point at each other
  std::map<std::string, Entry*> by_id_;
  std::set<std::string> txn_ids_;
  bool have_settings_ = false, have_company_ = false, have_preferences_ = false;
};

void remove_company_files(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
}

}  // namespace

void create_company_from_fixture(const std::string& fixture_text, const std::string& out_path) {
  xml::Document doc;
  try {
    doc = xml::parse_document(fixture_text);
  } catch (const xml::ParseError& e) {
    throw refused(std::string("the fixture is not well-formed XML: ") + e.what());
  }
  std::error_code ec;
  if (std::filesystem::exists(out_path, ec))
    throw refused(out_path + " already exists; a company file is never overwritten");
  // Built aside and renamed at the end, so a refused fixture leaves nothing.
  const std::string partial = out_path + ".partial";
  remove_company_files(partial);
  try {
    {
      std::unique_ptr<CompanyFile> file = CompanyFile::create(partial, Settings{});
      CompanyFile::Transaction txn(*file);
      FixtureReader reader(*file);
      reader.read(doc.root);
      reader.write();
      txn.commit();
    }
    std::filesystem::rename(partial, out_path);
  } catch (...) {
    remove_company_files(partial);
    throw;
  }
}

std::string dump_company(CompanyFile& file, const std::string& type) {
  std::string out;
  const std::vector<Record> records = type.empty() ? file.all_records() : file.records(type);
  for (const Record& r : records) {
    xml::Element ret = xml::parse_element(r.ret);
    append_data_ext_rets(ret, file.data_ext_values(r.id));
    out += xml::to_reply_lines(ret);
  }
  if (type.empty() || type == "DataExtDef") {
    for (const DataExtDef& d : file.data_ext_defs()) {
      xml::Element ret("DataExtDefRet");
      ret.add("OwnerID", d.owner_id);
      ret.add("DataExtName", d.name);
      ret.add("DataExtType", d.type);
      for (const std::string& a : d.assign_to) ret.add("AssignToObject", a);
      out += xml::to_reply_lines(ret);
    }
  }
  return out;
}

}  // namespace qbstandin
