/*
 * Checks a summary report request against a fixed order of children, then turns item positions
 * from the session's valuation cache into report rows. Validation throws, while the later checks
 * on report type, unsupported fields and dates answer with a status. The report reads the filter's
 * first child without a test, so validation must have run. Positions are filtered and summed
 * first, because the percentage cells need the totals before any row is written. The kept items
 * then form a tree per item type, which RowWriter walks, numbering the rows and passing subtotals
 * upward.
 */
#include "qbstandin/report.h"

// The Inventory Valuation Summary: one row per inventory or assembly item with
// its books at the end of the report's last day, nested the way QuickBooks
// nests sub-items (a heading per parent, the parent's own stock as
// "Parent - Other", a "Total Parent" subtotal), a subtotal per item type and a
// TOTAL row. Cells with nothing to show are left out, as QuickBooks does.

#include <algorithm>
#include <ctime>
#include <map>

#include "qbstandin/error.h"
#include "qbstandin/money.h"
#include "qbstandin/valuation.h"

namespace qbstandin {
namespace {

// Sizes the column table and is sent as NumColumns. The column numbers 1 to 9 that RowWriter puts
// in its cells must agree with the order of that table.
constexpr int kNumColumns = 9;

// The request's children in schema order; a slot holds one element, or one of
// a choice. Only the first slots are modelled; the rest answer status 530.
const std::vector<std::vector<std::string>> kRequestOrder = {
    {"GeneralSummaryReportType"},
    {"DisplayReport"},
    {"ReportPeriod", "ReportDateMacro"},
    {"ReportAccountFilter"},
    {"ReportEntityFilter"},
    {"ReportItemFilter"},
    {"ReportClassFilter"},
    {"ReportTxnTypeFilter"},
    {"ReportModifiedDateRangeFilter", "ReportModifiedDateRangeMacro"},
    {"ReportDetailLevelFilter"},
    {"ReportPostingStatusFilter"},
    {"SummarizeColumnsBy"},
    {"IncludeSubcolumns"},
    {"ReportCalendar"},
    {"ReturnRows"},
    {"ReturnColumns"},
    {"ReportBasis"},
};
// DisplayReport is accepted here but has no effect on the report that is built.
const std::vector<std::string> kModelled = {"GeneralSummaryReportType", "DisplayReport", "ReportPeriod",
                                            "ReportItemFilter",         "ReturnRows",    "ReportBasis"};
const std::vector<std::string> kItemTypes = {
    "AllExceptFixedAsset", "Assembly",    "Discount", "FixedAsset", "Inventory", "InventoryAndAssembly",
    "NonInventory",        "OtherCharge", "Payment",  "Sales",      "SalesTax",  "Service"};

bool one_of(const std::string& text, const std::vector<std::string>& values) {
  return std::find(values.begin(), values.end(), text) != values.end();
}

[[noreturn]] void invalid() { throw processor_error(kParseError); }

// A missing element passes, so callers can hand over optional fields untested. An element with
// children of its own fails whatever its text.
void check_enum(const xml::Element* e, const std::vector<std::string>& values) {
  if (e && (!e->children.empty() || !one_of(e->text, values))) invalid();
}

}  // namespace

// Children in order, each slot at most once (a choice counting as one slot).
void validate_general_summary_report(const xml::Element& request, int version) {
  size_t slot = 0;
  // Tells "nothing accepted yet" apart from "slot 0 already used", since slot is 0 in both cases.
  bool first = true;
  for (const xml::Element& c : request.children) {
    // The search starts at the last slot used and moves forward, so a child that belongs earlier
    // runs off the end and is refused. After ReportPeriod in slot 2, a ReportDateMacro finds slot
    // 2 again and fails as a second use of the same choice.
    size_t s = slot;
    while (s < kRequestOrder.size() && !one_of(c.name, kRequestOrder[s])) ++s;
    if (s == kRequestOrder.size() || (s == slot && !first)) invalid();
    if (!c.attributes.empty()) invalid();
    slot = s;
    first = false;
  }
  // DisplayReport came with 3.0.
  if (request.child("DisplayReport") && version < 30) invalid();
  // The loop above lets slots be skipped, so the one compulsory element needs a test of its own.
  if (request.children.empty() || request.children.front().name != "GeneralSummaryReportType") invalid();
  check_enum(request.child("DisplayReport"), {"true", "false"});
  check_enum(request.child("ReturnRows"), {"ActiveOnly", "NonZero", "All"});
  check_enum(request.child("ReportBasis"), {"Accrual", "Cash", "None"});
  if (const xml::Element* period = request.child("ReportPeriod")) {
    const auto& c = period->children;
    // An empty period and either end alone are accepted; two children must be From and then To.
    // The date text is left to general_summary_report, which answers a bad one with a status
    // instead of failing the call.
    bool ok = c.size() <= 2;
    if (c.size() == 2) ok = c[0].name == "FromReportDate" && c[1].name == "ToReportDate";
    if (c.size() == 1) ok = c[0].name == "FromReportDate" || c[0].name == "ToReportDate";
    if (!ok) invalid();
  }
  if (const xml::Element* filter = request.child("ReportItemFilter")) {
    const auto& c = filter->children;
    if (c.empty()) invalid();
    // The first child sets the kind for the whole filter and the rest must repeat it. The report
    // code relies on this when it looks at the first child alone.
    const std::string& kind = c.front().name;
    if (kind == "ItemTypeFilter") {
      if (c.size() != 1) invalid();
      check_enum(&c.front(), kItemTypes);
    } else if (one_of(kind, {"ListID", "FullName", "ListIDWithChildren", "FullNameWithChildren"})) {
      for (const xml::Element& e : c) {
        if (e.name != kind) invalid();
      }
      // A plain ListID or FullName may be repeated, but a WithChildren filter names one item,
      // because the report holds a single subtree name.
      if (kind.find("WithChildren") != std::string::npos && c.size() != 1) invalid();
    } else {
      invalid();
    }
  }
}

namespace {

bool valid_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // With the length known to be 10 these indexes are in range, and the loop makes sure that the
  // std::stoi calls below are given digits.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The moment comes from CompanyFile::now() and the day from the local time zone, so near midnight
// the result depends on that zone.
std::string today() {
  std::time_t now = static_cast<std::time_t>(CompanyFile::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string as_of_text(const std::string& date) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  // The date must already be valid, as its month indexes the array. The conversion to int drops
  // leading zeros: "2011-01-05" gives "As of January 5, 2011".
  return std::string("As of ") + kMonths[std::stoi(date.substr(5, 2)) - 1] + " " +
         std::to_string(std::stoi(date.substr(8, 2))) + ", " + date.substr(0, 4);
}

// Also the start of a successful answer: the report is added beneath the element returned for code
// 0.
xml::Element status_reply(const xml::Element& request, int code, const std::string& severity,
                          const std::string& message) {
  xml::Element rs("GeneralSummaryReportQueryRs");
  if (const std::string* id = request.attribute("requestID")) rs.set_attribute("requestID", *id);
  rs.set_attribute("statusCode", std::to_string(code));
  rs.set_attribute("statusSeverity", severity);
  rs.set_attribute("statusMessage", message);
  return rs;
}

struct Totals {
  Quantity quantity;
  Money value;
  Money retail;
  // Set once any item in the sum has a sales price. A total over unpriced items then omits its
  // retail cells, while one over a priced item with no stock shows a zero amount.
  bool priced = false;
  void add(const Totals& t) {
    quantity += t.quantity;
    value += t.value;
    retail += t.retail;
    priced = priced || t.priced;
  }
};

// Rows of the report: the items nested by the parts of their full names.
class RowWriter {
 public:
  // The totals must cover the rows about to be written, since percentages are worked out as each
  // row goes out. data is held by reference and has to outlive the writer.
  RowWriter(xml::Element& data, Money total_value, Money total_retail)
      : data_(data), total_value_(total_value), total_retail_(total_retail) {}

  struct Node {
    std::string full_name;
    std::string short_name;
    // Points into the caller's list of positions, which must not change while the tree is in use.
    // Null for a parent known only from the names of its sub-items, for instance one the filter
    // dropped or one of the other item type.
    const ItemPosition* item = nullptr;
    std::map<std::string, Node> children;  // by short name: QuickBooks lists sub-items by name
  };

  // Goes depth first and returns the sum for the level above. If P holds 10 itself and its
  // sub-item A holds 5, the rows are P, A, "P - Other" and "Total P", the last with 15. A node
  // without children ends some item's full name, so its item is set and can be dereferenced.
  Totals write(const Node& node) {
    if (node.children.empty()) return item_row(*node.item, node.short_name);
    text_row(node.short_name);
    Totals sum;
    for (const auto& [name, child] : node.children) sum.add(write(child));
    if (node.item) sum.add(item_row(*node.item, node.short_name + " - Other"));
    total_row("SubtotalRow", &node.full_name, "Total " + node.short_name, sum);
    return sum;
  }

  void text_row(const std::string& text) {
    xml::Element& row = data_.add("TextRow");
    row.set_attribute("rowNumber", std::to_string(++rows_));
    row.set_attribute("value", text);
  }

  // full_name is null for the item type subtotals and the TOTAL row, which stand for no single
  // item and so get no RowData. Columns 2, 4 and 7 describe one item and are not written for a
  // sum.
  void total_row(const char* kind, const std::string* full_name, const std::string& label, const Totals& t) {
    xml::Element& row = data_.add(kind);
    row.set_attribute("rowNumber", std::to_string(++rows_));
    if (full_name) {
      xml::Element& rd = row.add("RowData");
      rd.set_attribute("rowType", "item");
      rd.set_attribute("value", *full_name);
    }
    cell(row, 1, label);
    cell(row, 3, format_quantity(t.quantity));
    cell(row, 5, format_money(t.value));
    // percent divides by the whole, so the cell is left out when the whole is zero.
    if (total_value_.cents != 0) cell(row, 6, percent(t.value, total_value_));
    if (t.priced) {
      cell(row, 8, format_money(t.retail));
      if (total_retail_.cents != 0) cell(row, 9, percent(t.retail, total_retail_));
    }
  }

  int rows() const { return rows_; }

  // Price times quantity, divided by kScale because a Quantity holds scaled units. An item without
  // a price counts as zero. The report's total and the rows both use this function, so the total
  // is the sum of the rounded amounts shown.
  static Money retail_of(const ItemPosition& p) {
    return p.sales_price ? round_cents(*p.sales_price, p.quantity, Quantity{Quantity::kScale}) : Money{};
  }

 private:
  Totals item_row(const ItemPosition& p, const std::string& label) {
    xml::Element& row = data_.add("DataRow");
    row.set_attribute("rowNumber", std::to_string(++rows_));
    xml::Element& rd = row.add("RowData");
    rd.set_attribute("rowType", "item");
    rd.set_attribute("value", p.full_name);
    cell(row, 1, label);
    if (!p.sales_desc.empty()) cell(row, 2, p.sales_desc);
    cell(row, 3, format_quantity(p.quantity));
    // The average cost is the value divided by the quantity, with kScale undoing the quantity's
    // scaling. It has no meaning at zero quantity, where it would divide by zero.
    if (!p.quantity.is_zero()) cell(row, 4, format_money(round_cents(p.value, Quantity{Quantity::kScale}, p.quantity)));
    cell(row, 5, format_money(p.value));
    if (total_value_.cents != 0) cell(row, 6, percent(p.value, total_value_));
    Totals t;
    t.quantity = p.quantity;
    t.value = p.value;
    if (p.sales_price) {
      t.priced = true;
      t.retail = retail_of(p);
      cell(row, 7, format_money(*p.sales_price));
      cell(row, 8, format_money(t.retail));
      if (total_retail_.cents != 0) cell(row, 9, percent(t.retail, total_retail_));
    }
    return t;
  }

  static void cell(xml::Element& row, int col, const std::string& value) {
    xml::Element& c = row.add("ColData");
    c.set_attribute("colID", std::to_string(col));
    c.set_attribute("value", value);
  }

  // Hundredths of a per cent, rounded like every other figure.
  static std::string percent(Money part, Money whole) {
    // The factor 10000 gives hundredths of a per cent, which format_money prints as if they were
    // cents: 2500 cents out of 10000 gives 2500, shown as 25.00. The Quantity wrappers merely
    // carry the factor and the divisor, and whole must not be zero.
    return format_money(round_cents(part, Quantity{10000}, Quantity{whole.cents}));
  }

  xml::Element& data_;
  Money total_value_;
  Money total_retail_;
  // One counter for all kinds of row. It is raised before use, so numbering starts at 1 and the
  // final value is the number of rows.
  int rows_ = 0;
};

void add_columns(xml::Element& ret) {
  struct Column {
    const char* data_type;
    const char* title;  // null: the label column has a title row without a value
    const char* type;
  };
  // The position in this array decides the colID, which is the index plus one: "Retail Value" at
  // index 7 is column 8, where the row code writes retail amounts.
  static const Column kColumns[kNumColumns] = {
      {"STRTYPE", nullptr, "Blank"},
      {"STRTYPE", "Item Description", "ItemDesc"},
      {"QUANTYPE", "On Hand", "QuantityOnHand"},
      {"PRICETYPE", "Avg Cost", "AverageCost"},
      {"AMTTYPE", "Asset Value", "ValueOnHand"},
      {"PERCENTTYPE", "% of Tot Asset", "PercentOfTotalValue"},
      {"PRICETYPE", "Sales Price", "UnitPrice"},
      {"AMTTYPE", "Retail Value", "RetailValueOnHand"},
      {"PERCENTTYPE", "% of Tot Retail", "PercentOfTotalRetail"},
  };
  for (int i = 0; i < kNumColumns; ++i) {
    xml::Element& desc = ret.add("ColDesc");
    desc.set_attribute("colID", std::to_string(i + 1));
    desc.set_attribute("dataType", kColumns[i].data_type);
    xml::Element& title = desc.add("ColTitle");
    title.set_attribute("titleRow", "1");
    if (kColumns[i].title) title.set_attribute("value", kColumns[i].title);
    desc.add("ColType", kColumns[i].type);
  }
}

// Which items the filter keeps: by type (applied through the types asked of
// the books), by ListID or FullName, or an item and every sub-item under it
// (`subtree` is that item's full name).
bool kept(const ItemPosition& p, const xml::Element* filter, const std::string& subtree) {
  if (!filter) return true;
  const std::string& kind = filter->children.front().name;
  if (kind == "ItemTypeFilter") return true;
  if (kind == "ListIDWithChildren" || kind == "FullNameWithChildren") {
    // The colon keeps out names that merely start alike: "Bolt" takes in "Bolt:Long" but not
    // "Bolts". An empty subtree, as when the ListID matched no position, keeps nothing.
    return !subtree.empty() && (p.full_name == subtree || p.full_name.rfind(subtree + ":", 0) == 0);
  }
  // The entries are alternatives, so one match is enough. An entry that matches no item is passed
  // over without an error.
  for (const xml::Element& e : filter->children) {
    if (e.name == "ListID" && e.text == p.list_id) return true;
    if (e.name == "FullName" && e.text == p.full_name) return true;
  }
  return false;
}

std::vector<std::string> types_for(const std::string& item_type) {
  if (item_type == "Inventory") return {"ItemInventory"};
  if (item_type == "Assembly") return {"ItemInventoryAssembly"};
  if (item_type == "InventoryAndAssembly" || item_type == "AllExceptFixedAsset") {
    return {"ItemInventory", "ItemInventoryAssembly"};
  }
  // An empty list is what the report passes when there is no type filter, so a name that fits
  // neither section of the report is given instead.
  return {"none"};  // other item types have no stock on hand
}

}  // namespace

xml::Element general_summary_report(Session& session, const xml::Element& request) {
  const std::string type = request.child_text("GeneralSummaryReportType");
  // Validation requires the report type element but does not test its value, so other names arrive
  // here and get a status reply.
  if (type != "InventoryValuationSummary") {
    return status_reply(request, 3250, "Error",
                        "This feature is not enabled or not available in this version of QuickBooks.");
  }
  for (const xml::Element& c : request.children) {
    if (!one_of(c.name, kModelled)) {
      return status_reply(request, 530, "Warn",
                          "The field \"" + c.name + "\" is not supported by this implementation.");
    }
  }

  std::string from;
  std::string to;
  if (const xml::Element* period = request.child("ReportPeriod")) {
    from = period->child_text("FromReportDate");
    to = period->child_text("ToReportDate");
    // Presence is tested apart from the value: an absent date is fine, but an element that is
    // there and empty fails the conversion.
    for (const auto& [field, value] : {std::make_pair("FromReportDate", from), std::make_pair("ToReportDate", to)}) {
      if (period->child(field) && !valid_date(value)) {
        return status_reply(
            request, 3020, "Error",
            "There was an error when converting the date value \"" + value + "\" in the field \"" + field + "\".");
      }
    }
    // Zero-padded dates with the year first sort as text in calendar order, so "2011-02-01" <
    // "2011-10-01" needs no conversion.
    if (!from.empty() && !to.empty() && to < from) {
      return status_reply(request, 3030, "Error", "Invalid date range: From date is greater than To date.");
    }
  }
  // An as-of report: its figures are those at the end of its last day.
  const std::string as_of = to.empty() ? today() : to;

  const xml::Element* filter = request.child("ReportItemFilter");
  std::vector<std::string> types;
  if (filter && filter->children.front().name == "ItemTypeFilter") types = types_for(filter->children.front().text);
  const std::string return_rows = request.child_text("ReturnRows", "ActiveOnly");

  std::vector<ItemPosition> all = session.valuation_cache().positions(as_of, types);
  std::string subtree;
  if (filter && filter->children.front().name == "FullNameWithChildren") subtree = filter->children.front().text;
  if (filter && filter->children.front().name == "ListIDWithChildren") {
    // Sub-items are recognised by name prefix, so the ListID is first turned into a full name. The
    // search covers the positions before ReturnRows is applied, so an inactive parent without
    // stock can still name its subtree.
    for (const ItemPosition& p : all) {
      if (p.list_id == filter->children.front().text) subtree = p.full_name;
    }
  }
  std::vector<ItemPosition> rows;
  Money total_value;
  Money total_retail;
  for (ItemPosition& p : all) {
    if (!kept(p, filter, subtree)) continue;
    // A position with no quantity left but some value still counts as holding stock.
    const bool nonzero = !p.quantity.is_zero() || p.value.cents != 0;
    // By default inactive items show only while they hold stock.
    if (return_rows == "NonZero" && !nonzero) continue;
    if (return_rows == "ActiveOnly" && !p.active && !nonzero) continue;
    // Summing after the filters makes the percentages shares of the rows shown, not of the whole
    // inventory.
    total_value += p.value;
    total_retail += RowWriter::retail_of(p);
    rows.push_back(std::move(p));
  }

  xml::Element rs = status_reply(request, 0, "Info", "Status OK");
  xml::Element& ret = rs.add("ReportRet");
  ret.add("ReportTitle", "Inventory Valuation Summary");
  ret.add("ReportSubtitle", as_of_text(as_of));
  ret.add("ReportBasis", request.child_text("ReportBasis", "Accrual"));
  xml::Element data("ReportData");
  RowWriter writer(data, total_value, total_retail);
  Totals grand;
  for (const auto& [heading, item_type] :
       {std::make_pair("Inventory", "ItemInventory"), std::make_pair("Assembly", "ItemInventoryAssembly")}) {
    RowWriter::Node section;
    for (const ItemPosition& p : rows) {
      if (p.type != item_type) continue;
      RowWriter::Node* node = &section;
      size_t begin = 0;
      // Walks the full name part by part, and operator[] finds a node or makes it. "A:B:C" passes
      // through nodes with the full names "A", "A:B" and "A:B:C", and the last one gets the item.
      // Parents appear this way whether their own position comes earlier, later or not at all.
      while (true) {
        size_t colon = p.full_name.find(':', begin);
        std::string part = p.full_name.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin);
        RowWriter::Node& child = node->children[part];
        child.short_name = part;
        child.full_name = p.full_name.substr(0, colon);
        node = &child;
        if (colon == std::string::npos) break;
        begin = colon + 1;
      }
      node->item = &p;
    }
    // A type with no rows gets neither a heading nor a subtotal.
    if (section.children.empty()) continue;
    writer.text_row(heading);
    Totals sum;
    for (const auto& [name, child] : section.children) sum.add(writer.write(child));
    writer.total_row("SubtotalRow", nullptr, std::string("Total ") + heading, sum);
    grand.add(sum);
  }
  // Written even when no item was kept, in which case NumRows is 1.
  writer.total_row("TotalRow", nullptr, "TOTAL", grand);
  ret.add("NumRows", std::to_string(writer.rows()));
  ret.add("NumColumns", std::to_string(kNumColumns));
  ret.add("NumColTitleRows", "1");
  add_columns(ret);
  // The rows are built in a separate element because NumRows comes before them in the reply but is
  // known only once they are written.
  ret.children.push_back(std::move(data));
  return rs;
}

}  // namespace qbstandin
