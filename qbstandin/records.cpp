/*
 * Answers lookups about record types and references, checks and writes the text forms of dates,
 * and rearranges the children of XML elements. The lookups read constant tables built on first
 * use, so pointers and references into them stay good while the program runs. The time stamp check
 * builds on the date check, and both test for digits before they turn text into numbers. The
 * element helpers change their argument in place and may move its children, so a reference to a
 * child should not be kept across a call.
 */
#include "qbstandin/records.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>

namespace qbstandin {

namespace {

const std::vector<RecordType>& types() {
  static const std::vector<RecordType> all = {
      {"Company", RecordKind::kCompany, false, {}},
      {"Preferences", RecordKind::kPreferences, false, {}},
      {"Account", RecordKind::kList, true, {}},
      {"Class", RecordKind::kList, true, {}},
      {"Customer", RecordKind::kList, true, {}},
      {"Vendor", RecordKind::kList, false, {}},
      {"ItemInventory", RecordKind::kList, true, {}},
      {"ItemInventoryAssembly", RecordKind::kList, true, {}},
      {"ItemNonInventory", RecordKind::kList, true, {}},
      {"ItemService", RecordKind::kList, true, {}},
      {"ItemOtherCharge", RecordKind::kList, true, {}},
      {"UnitOfMeasureSet", RecordKind::kList, false, {}},
      {"Bill", RecordKind::kTransaction, false, {"ExpenseLineRet", "ItemLineRet", "ItemGroupLineRet"}},
      {"ItemReceipt", RecordKind::kTransaction, false, {"ExpenseLineRet", "ItemLineRet", "ItemGroupLineRet"}},
      {"Check", RecordKind::kTransaction, false, {"ExpenseLineRet", "ItemLineRet", "ItemGroupLineRet"}},
      {"Invoice", RecordKind::kTransaction, false, {"InvoiceLineRet", "InvoiceLineGroupRet"}},
      {"SalesReceipt", RecordKind::kTransaction, false, {"SalesReceiptLineRet", "SalesReceiptLineGroupRet"}},
      {"CreditMemo", RecordKind::kTransaction, false, {"CreditMemoLineRet", "CreditMemoLineGroupRet"}},
      {"InventoryAdjustment", RecordKind::kTransaction, false, {"InventoryAdjustmentLineRet"}},
      {"BuildAssembly", RecordKind::kTransaction, false, {"ComponentItemLineRet"}},
  };
  return all;
}

// A range that runs past the end is false instead of being read: for "2011-1", from 5 and count 2
// ask for 7 characters where there are 6.
bool digits(const std::string& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Callers run digits over the same range first. std::stoi throws on text that starts with no
// number, and would accept a sign or leading spaces that the date forms do not have.
int number(const std::string& s, size_t from, size_t count) { return std::stoi(s.substr(from, count)); }

}  // namespace

const RecordType* record_type(const std::string& name) {
  for (const RecordType& t : types())
    if (name == t.name) return &t;
  return nullptr;
}

const std::vector<std::string>& item_types() {
  static const std::vector<std::string> items = {"ItemInventory", "ItemInventoryAssembly", "ItemNonInventory",
                                                 "ItemService", "ItemOtherCharge"};
  return items;
}

std::vector<std::string> reference_targets(const std::string& ref_name, const std::string& record) {
  static const std::map<std::string, std::vector<std::string>> fixed = {
      {"ItemInventoryAssemblyRef", {"ItemInventoryAssembly"}},
      {"ClassRef", {"Class"}},
      {"CustomerRef", {"Customer"}},
      {"VendorRef", {"Vendor"}},
      {"PrefVendorRef", {"Vendor"}},
      {"PayeeEntityRef", {"Vendor", "Customer"}},
      {"EntityRef", {"Vendor", "Customer"}},
      {"UnitOfMeasureSetRef", {"UnitOfMeasureSet"}},
  };
  // The length test refuses a bare "Ref" and keeps size() - 3 from wrapping around on shorter
  // names.
  if (ref_name.size() <= 3 || ref_name.compare(ref_name.size() - 3, 3, "Ref") != 0) return {};
  if (ref_name == "ParentRef") return {record};
  // Whole names are compared, so ItemInventoryAssemblyRef passes by here and finds assemblies
  // alone in the table.
  if (ref_name == "ItemRef" || ref_name == "ItemInventoryRef") return item_types();
  // Every account reference (AccountRef, COGSAccountRef, APAccountRef, ...) ends so.
  if (ref_name.size() >= 10 && ref_name.compare(ref_name.size() - 10, 10, "AccountRef") == 0) return {"Account"};
  const auto it = fixed.find(ref_name);
  // A name that ends in "Ref" but is not in the table gets the same empty answer as an element
  // that is no reference.
  return it == fixed.end() ? std::vector<std::string>{} : it->second;
}

bool is_valid_date(const std::string& text) {
  if (text.size() != 10 || !digits(text, 0, 4) || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
      !digits(text, 8, 2))
    return false;
  const int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be in range before it indexes kDays below. Year 0000 passes the digit test
  // and is refused here.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 2012-02-29 passes as 28 + 1, while 1900-02-29 fails because 1900 divides by 100 but not by
  // 400.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool is_valid_date_time(const std::string& text) {
  // 19 characters is the form without a zone. Testing the length first keeps the fixed indexes in
  // range, and whatever follows is judged as the zone.
  if (text.size() < 19 || !is_valid_date(text.substr(0, 10)) || text[10] != 'T' || !digits(text, 11, 2) ||
      text[13] != ':' || !digits(text, 14, 2) || text[16] != ':' || !digits(text, 17, 2))
    return false;
  if (number(text, 11, 2) > 23 || number(text, 14, 2) > 59 || number(text, 17, 2) > 59) return false;
  const std::string zone = text.substr(19);
  if (zone.empty() || zone == "Z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digits(zone, 1, 2) && zone[3] == ':' &&
         digits(zone, 4, 2);
}

std::string time_stamp(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char body[32];
  std::strftime(body, sizeof body, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  // The sign comes off before the division, which would otherwise give negative hours and minutes.
  // An offset of -16200 becomes 16200 / 3600 = 4 and 270 % 60 = 30, printed as "-04:30".
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[40];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, (magnitude / 60) % 60);
  return std::string(body) + zone;
}

std::string upper_owner(const std::string& owner_id) {
  std::string out = owner_id;
  // std::toupper is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void append_data_ext_rets(xml::Element& ret, const std::vector<DataExtValue>& values) {
  for (const DataExtValue& v : values) {
    xml::Element& d = ret.add("DataExtRet");
    d.add("OwnerID", v.owner_id);
    d.add("DataExtName", v.name);
    d.add("DataExtType", v.type);
    d.add("DataExtValue", v.value);
  }
}

// A name in order claims one child, the first not yet taken. With children A, B, C, B and the
// order B, A the result is B, A, C, B.
void put_first(xml::Element& element, const std::vector<std::string>& order) {
  std::vector<xml::Element> head, rest;
  // Marks children already moved into head. Their slots still exist in element.children, and
  // without the mark the second loop would move the emptied elements into rest.
  std::vector<bool> taken(element.children.size(), false);
  for (const std::string& name : order) {
    for (size_t i = 0; i < element.children.size(); ++i) {
      if (!taken[i] && element.children[i].name == name) {
        taken[i] = true;
        head.push_back(std::move(element.children[i]));
        break;
      }
    }
  }
  for (size_t i = 0; i < element.children.size(); ++i)
    if (!taken[i]) rest.push_back(std::move(element.children[i]));
  for (xml::Element& e : rest) head.push_back(std::move(e));
  element.children = std::move(head);
}

void insert_after(xml::Element& element, const std::string& after, xml::Element child) {
  auto& c = element.children;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].name == after) {
      c.insert(c.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(child));
      return;
    }
  }
  c.insert(c.begin(), std::move(child));
}

}  // namespace qbstandin
