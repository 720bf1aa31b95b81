#pragma once
// Shared by the request handlers (requests*.cpp): the table entry of one
// request, the schema checks that make an invalid request fail the whole call
// as QuickBooks' validation does, the status replies, and the common query
// machinery (filters, iterators, shaping of the returned records).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qbstandin/company.h"
#include "qbstandin/session.h"
#include "qbstandin/xml.h"

namespace qbstandin::requests {

/// What a handler sees of the call: the session and the qbXML version the
/// document declared, in tenths ("13.0" is 130).
struct Context {
  Session& session;
  int version;
  CompanyFile& file() { return *session.file; }
};

struct Handler {
  std::string name;  // "ItemInventoryQueryRq"
  int since;         // first qbXML version that has it, in tenths
  bool writes;       // runs inside one company-file transaction
  /// Throws StandInError(kParseError) when the request breaks the schema.
  std::function<void(const xml::Element& rq, int version)> validate;
  std::function<xml::Element(Context&, const xml::Element& rq)> run;
  /// For a write: completes the reply once the write is committed, when the
  /// books (which see only committed writes) hold it.
  std::function<void(Context&, xml::Element& rs)> after_commit = nullptr;
  /// For a write: it reads the books (which then catch up before the write
  /// takes the file's write lock).
  bool reads_books = false;
};

void add_session_handlers(std::vector<Handler>& table);  // requests_lists.cpp
void add_list_handlers(std::vector<Handler>& table);     // requests_lists.cpp
void add_txn_handlers(std::vector<Handler>& table);      // requests_txns.cpp
void add_dataext_handlers(std::vector<Handler>& table);  // requests_dataext.cpp
void add_write_handlers(std::vector<Handler>& table);    // requests_writes.cpp

// ---- Schema checks (requests.cpp) ----

enum class Occurs { kOptional, kRequired, kMany, kSome };
enum class Content { kLeaf, kAggregate };

struct Slot {
  const char* name;
  Occurs occurs = Occurs::kOptional;
  int group = 0;  // children of different non-zero groups exclude each other
  int since = 0;  // first version that has it, in tenths
  Content content = Content::kLeaf;
  const char* attribute = nullptr;  // the one attribute it may carry
};

/// The failure of a request document that does not validate.
[[noreturn]] void invalid();
/// Children in slot order, no unknown or repeated ones, groups exclusive,
/// required ones present, none newer than `version`; leaves hold text only.
/// Returns the group chosen (0 when none).
int check_children(const xml::Element& element, const std::vector<Slot>& slots, int version);
/// Only the attributes named may appear on the element.
void check_attributes(const xml::Element& element, const std::vector<std::string>& allowed);
void check_enum(const xml::Element* leaf, const std::vector<std::string>& values);
void check_bool(const xml::Element* leaf);
void check_positive_int(const xml::Element* leaf);
void check_date(const xml::Element* leaf);
/// A ListID+ | FullName+ reference filter (AccountFilter, ItemFilter).
void check_list_filter(const xml::Element* filter, int version);
/// A reference aggregate: ListID?, FullName? (at least one).
void check_ref(const xml::Element* ref, int version);

// ---- Replies (requests.cpp) ----

constexpr const char* kNoMatch = "A query request did not find a matching object in QuickBooks";

/// The XxxRs element for a request, carrying requestID (when given),
/// statusCode, statusSeverity and statusMessage in that order.
xml::Element status_reply(const xml::Element& rq, int code, const std::string& message);
/// The qbXML versions this QuickBooks supports, ascending.
const std::vector<std::string>& supported_versions(const Settings& settings);
/// "Object "X" specified in the request cannot be found."
std::string not_found_message(const std::string& what);

// ---- Queries (requests_query.cpp) ----

/// What a query selected: the records in reply order, and the first id or
/// name of an id/name list that matched nothing (answered with status 500).
struct Selection {
  std::vector<Record> records;
  std::string missing;
};

struct QueryPlan {
  bool iterator_capable = false;
  /// Selects every match (or the list of a ListID/TxnID lookup).
  std::function<Selection()> select;
  /// Turns a stored record into the Ret element the reply carries.
  std::function<xml::Element(const Record&)> shape;
  /// A status other than 0 found before selecting (a bad date range).
  std::optional<std::pair<int, std::string>> refused;
};

/// Answers a query: iterators Start/Continue/Stop, MaxReturned, status 1 for
/// no match and 500 for ids not found.
xml::Element answer_query(Context& ctx, const xml::Element& rq, const QueryPlan& plan);
/// Validates the iterator attributes of a query request (and requestID).
void check_query_attributes(const xml::Element& rq, bool iterator_capable, int version);
/// The stored record parsed, with the DataExtRet of the owners that the
/// request's OwnerID elements name (upper case), at the end.
xml::Element record_ret(CompanyFile& file, const Record& record, const xml::Element& rq);
/// Records found by their ids (ListID or TxnID) of one type, in the order asked.
Selection select_by_id(CompanyFile& file, const std::string& type, const std::vector<const xml::Element*>& ids);
/// List records found by FullName, in the order asked.
Selection select_by_name(CompanyFile& file, const std::string& type, const std::vector<const xml::Element*>& names);
/// Whether a reference (ListID or FullName child) in `ret` below any element
/// whose name passes `is_ref` matches one of the filter's ListID/FullName values.
bool matches_ref_filter(const xml::Element& ret, const xml::Element& filter,
                        const std::function<bool(const std::string&)>& is_ref);
/// A record found by ListID or FullName of a reference element, among `types`.
std::optional<Record> resolve_ref(CompanyFile& file, const xml::Element& ref, const std::vector<std::string>& types);

// ---- Transactions (requests_txns.cpp) ----

/// Gives each InventoryAdjustmentLineRet of `ret` that records no
/// ValueDifference (a quantity line) the value the books give it now.
void fill_adjustment_values(Context& ctx, xml::Element& ret);

}  // namespace qbstandin::requests
