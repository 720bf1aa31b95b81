// What every query shares: iterators, MaxReturned, the no-match and
// not-found statuses, the stored record shaped into the Ret it returns, and
// the lookups by id, name and reference filter.

#include <algorithm>
#include <random>

#include "qbstandin/error.h"
#include "qbstandin/records.h"
#include "qbstandin/requests_internal.h"

namespace qbstandin::requests {

namespace {

// Iterator ids look like QuickBooks': a braced GUID in lower-case hex.
std::string new_iterator_id() {
  // The generator is static, so it is seeded once, on the first call, and later ids go on from its
  // state.
  static std::mt19937_64 generator{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string id = "{";
  // Dashes go in before digits 8, 12, 16 and 20, which groups the 32 digits as 8-4-4-4-12.
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += hex[generator() & 15];
  }
  return id + "}";
}

// Without MaxReturned the limit is the largest size_t, so std::min in answer_query picks the whole
// list. std::stoul throws on text that is no number, so validation has to check the element first,
// as validate_txn does.
size_t page_size(const xml::Element& rq) {
  const xml::Element* max = rq.child("MaxReturned");
  return max ? static_cast<size_t>(std::stoul(max->text)) : static_cast<size_t>(-1);
}

xml::Element bad_iterator(const xml::Element& rq, const std::string& id) {
  return status_reply(rq, 3391, "The iteratorID \"" + id + "\" is not valid.");
}

void set_iterator_attributes(xml::Element& rs, size_t remaining, const std::string& id) {
  rs.set_attribute("iteratorRemainingCount", std::to_string(remaining));
  rs.set_attribute("iteratorID", id);
}

}  // namespace

// Lets iterator attributes through only for capable queries from version 50 on, and only in pairs
// that make sense. answer_query relies on this: it dereferences iteratorID for Continue and Stop
// without a check of its own.
void check_query_attributes(const xml::Element& rq, bool iterator_capable, int version) {
  if (!iterator_capable || version < 50) {
    check_attributes(rq, {"requestID"});
    return;
  }
  check_attributes(rq, {"requestID", "iterator", "iteratorID"});
  const std::string* iterator = rq.attribute("iterator");
  const std::string* id = rq.attribute("iteratorID");
  if (!iterator) {
    if (id) invalid();
    return;
  }
  if (*iterator == "Start") {
    // Start makes up its own id, so one sent along is refused.
    if (id) invalid();
  } else if (*iterator == "Continue" || *iterator == "Stop") {
    if (!id) invalid();
  } else {
    invalid();
  }
}

// Runs one query from its plan. A refusal is answered before anything is read, Continue and Stop
// work from the session's stored ids, and everything else selects records, cuts them to the limit
// and shapes each one.
xml::Element answer_query(Context& ctx, const xml::Element& rq, const QueryPlan& plan) {
  if (plan.refused) return status_reply(rq, plan.refused->first, plan.refused->second);
  const std::string* iterator = plan.iterator_capable ? rq.attribute("iterator") : nullptr;
  const size_t limit = page_size(rq);
  auto& iterators = ctx.session.iterators;

  // These two never call plan.select, so filters repeated in a Continue request have no effect.
  // plan.shape does come from the current request.
  if (iterator && (*iterator == "Continue" || *iterator == "Stop")) {
    const std::string id = *rq.attribute("iteratorID");
    const auto it = iterators.find(id);
    // An id started by another kind of query counts as unknown, since its pending ids are that
    // query's records.
    if (it == iterators.end() || it->second.request_name != rq.name) return bad_iterator(rq, id);
    xml::Element rs = status_reply(rq, 0, "Status OK");
    if (*iterator == "Stop") {
      iterators.erase(it);
      set_iterator_attributes(rs, 0, id);
      return rs;
    }
    std::vector<std::string>& pending = it->second.pending;
    // The page is counted in pending ids, not in records found: with a limit of 10 and two of
    // those records deleted, the reply holds eight.
    const size_t n = std::min(limit, pending.size());
    for (size_t i = 0; i < n; ++i) {
      // A record deleted since the iterator started is simply gone.
      if (std::optional<Record> r = ctx.file().find(pending[i])) rs.children.push_back(plan.shape(*r));
    }
    // pending refers into the session's entry, so this shortens the stored iterator. It must
    // happen before the remaining count is taken: 25 pending and a limit of 10 leave 15.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    set_iterator_attributes(rs, pending.size(), id);
    // Comes last because pending lives inside the erased entry. A further Continue with this id
    // gets the invalid-iterator status.
    if (pending.empty()) iterators.erase(it);
    return rs;
  }

  Selection found = plan.select();
  // Nothing found has two answers: a named id or name that is missing gives 500, a filter that
  // matched nothing gives 1.
  if (found.records.empty()) {
    if (!found.missing.empty())
      return status_reply(rq, 500,
                          "The query request has not been fully completed. There was a required "
                          "element (\"" +
                              found.missing + "\") that could not be found in QuickBooks.");
    return status_reply(rq, 1, kNoMatch);
  }
  // When only some of the named records exist, the status is 500 but the ones found are still
  // returned.
  xml::Element rs = found.missing.empty()
                        ? status_reply(rq, 0, "Status OK")
                        : status_reply(rq, 500,
                                       "The query request has not been fully completed. There was a required "
                                       "element (\"" +
                                           found.missing + "\") that could not be found in QuickBooks.");
  const size_t n = std::min(limit, found.records.size());
  for (size_t i = 0; i < n; ++i) rs.children.push_back(plan.shape(found.records[i]));
  if (iterator) {  // Start
    const std::string id = new_iterator_id();
    Iterator kept;
    kept.request_name = rq.name;
    // Only ids are kept, so later pages show each record as it is when its page is sent.
    for (size_t i = n; i < found.records.size(); ++i) kept.pending.push_back(found.records[i].id);
    // The count is read before kept is moved away. If the first page took everything, the reply
    // still carries an id with 0 remaining, but no iterator is stored.
    set_iterator_attributes(rs, kept.pending.size(), id);
    if (!kept.pending.empty()) iterators[id] = std::move(kept);
  }
  return rs;
}

// Parses a fresh copy of the stored text, which callers may trim or extend without touching the
// record. Data extensions are looked up only if the request names an OwnerID.
xml::Element record_ret(CompanyFile& file, const Record& record, const xml::Element& rq) {
  xml::Element ret = xml::parse_element(record.ret);
  std::vector<std::string> owners;
  for (const xml::Element* o : rq.children_named("OwnerID")) owners.push_back(upper_owner(o->text));
  if (!owners.empty()) append_data_ext_rets(ret, file.data_ext_values(record.id, owners));
  return ret;
}

// Records come back in the order asked for, and an id given twice yields its record twice. An id
// belonging to another type counts as missing; only the first missing one is kept for the status
// text.
Selection select_by_id(CompanyFile& file, const std::string& type, const std::vector<const xml::Element*>& ids) {
  Selection s;
  for (const xml::Element* id : ids) {
    std::optional<Record> r = file.find(id->text);
    if (r && r->type == type) {
      s.records.push_back(std::move(*r));
    } else if (s.missing.empty()) {
      s.missing = id->text;
    }
  }
  return s;
}

Selection select_by_name(CompanyFile& file, const std::string& type, const std::vector<const xml::Element*>& names) {
  Selection s;
  for (const xml::Element* name : names) {
    std::optional<Record> r = file.find_by_name(type, name->text);
    if (r) {
      s.records.push_back(std::move(*r));
    } else if (s.missing.empty()) {
      s.missing = name->text;
    }
  }
  return s;
}

// True as soon as one filter entry equals one reference. Several ListIDs in a filter are therefore
// alternatives, not conditions to be met together.
bool matches_ref_filter(const xml::Element& ret, const xml::Element& filter,
                        const std::function<bool(const std::string&)>& is_ref) {
  for (const xml::Element& c : ret.children) {
    if (is_ref(c.name)) {
      for (const xml::Element& f : filter.children) {
        const xml::Element* mine = c.child(f.name);  // ListID against ListID, FullName against FullName
        if (mine && mine->text == f.text) return true;
      }
    } else if (!c.children.empty() && matches_ref_filter(c, filter, is_ref)) {
      return true;
    }
  }
  return false;
}

// ListID takes precedence: if it is unknown or of a type not listed, the result is empty and
// FullName is not tried instead.
std::optional<Record> resolve_ref(CompanyFile& file, const xml::Element& ref, const std::vector<std::string>& types) {
  if (const xml::Element* id = ref.child("ListID")) {
    std::optional<Record> r = file.find(id->text);
    if (!r) return std::nullopt;
    for (const std::string& t : types)
      if (r->type == t) {
        // Both halves given must name the same record.
        if (const xml::Element* name = ref.child("FullName"); name && name->text != r->full_name) return std::nullopt;
        return r;
      }
    return std::nullopt;
  }
  const std::string name = ref.child_text("FullName");
  // The order of types decides when two types hold the same name: the first listed wins.
  for (const std::string& t : types)
    if (std::optional<Record> r = file.find_by_name(t, name)) return r;
  return std::nullopt;
}

}  // namespace qbstandin::requests
