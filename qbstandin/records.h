#pragma once
// What the stand-in knows about the record types it keeps: which are lists and
// which transactions, the names of their line elements, what a reference
// element points at, and the qbXML text forms of dates and time stamps. Shared
// by the fixture reader and the request handlers so both build records alike.

#include <cstdint>
#include <string>
#include <vector>

#include "qbstandin/company.h"
#include "qbstandin/xml.h"

namespace qbstandin {

enum class RecordKind { kCompany, kPreferences, kList, kTransaction };

struct RecordType {
  const char* name;  // "ItemInventory"
  RecordKind kind;
  bool has_full_name;              // the Ret carries FullName after Name
  std::vector<const char*> lines;  // line elements of a transaction, groups included
};

/// The type of that name ("Invoice"), or null when the stand-in keeps none.
const RecordType* record_type(const std::string& name);
/// The item types, in the order a reference to an item searches them.
const std::vector<std::string>& item_types();

/// The record types a reference element may point at ("ItemRef" -> every item
/// type); `record` is the type holding it (a ParentRef points at its own type).
/// Empty when the element is no reference to a list record.
std::vector<std::string> reference_targets(const std::string& ref_name, const std::string& record);

/// "YYYY-MM-DD" naming a real day.
bool is_valid_date(const std::string& text);
/// "YYYY-MM-DDThh:mm:ss" with an optional zone ("Z", "+hh:mm", "-hh:mm").
bool is_valid_date_time(const std::string& text);
/// Seconds since the epoch as QuickBooks stamps records: local time with its
/// offset, "2011-01-05T10:00:00-05:00".
std::string time_stamp(int64_t seconds);

/// Owner ids are kept and returned in upper case.
std::string upper_owner(const std::string& owner_id);

/// Appends one DataExtRet per value, in the order the values come.
void append_data_ext_rets(xml::Element& ret, const std::vector<DataExtValue>& values);

/// The children of `element` in `order` come first, in that order (those
/// absent are skipped), then the rest as they were; used to put filled-in
/// fields where the schema has them.
void put_first(xml::Element& element, const std::vector<std::string>& order);
/// Inserts `child` right after the first child named `after` (at the front
/// when there is none).
void insert_after(xml::Element& element, const std::string& after, xml::Element child);

}  // namespace qbstandin
