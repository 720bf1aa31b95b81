// The request document: envelope, version, dispatch to the handlers, and the
// reply document. QuickBooks validates the whole document against the schema
// of the version it declares before it runs any request, and a document that
// fails is no reply at all but a failed call (0x80040400); so every request
// is checked first and only then run, one after another, each write in one
// company-file transaction.

#include "qbstandin/session.h"

#include <cctype>
#include <string_view>
#include <map>

#include "qbstandin/error.h"
#include "qbstandin/records.h"
#include "qbstandin/report.h"
#include "qbstandin/requests_internal.h"

namespace qbstandin {

namespace requests {

void invalid() { throw processor_error(kParseError); }

// Walks the children and the slots together and does not look back, which is what enforces the
// order. Returns the group the children belong to, or 0 when none of them is in a group.
int check_children(const xml::Element& element, const std::vector<Slot>& slots, int version) {
  // Indentation between child elements is allowed; other text beside them is not.
  if (!element.text.empty()) {
    for (char c : element.text)
      if (!std::isspace(static_cast<unsigned char>(c))) invalid();
  }
  size_t at = 0;
  bool seen_at = false;
  int group = 0;
  std::vector<bool> seen(slots.size(), false);
  for (const xml::Element& child : element.children) {
    size_t i = at;
    while (i < slots.size() && child.name != slots[i].name) ++i;
    if (i == slots.size()) invalid();  // unknown here, or out of order
    const Slot& slot = slots[i];
    const bool repeatable = slot.occurs == Occurs::kMany || slot.occurs == Occurs::kSome;
    // seen_at is needed because at is 0 both before the first child and after a child that matched
    // slot 0.
    if (i == at && seen_at && !repeatable) invalid();
    if (slot.since > version) invalid();
    // Groups exclude one another: the first grouped child picks the group and a child of another
    // group is refused. Slots of group 0 go with any of them.
    if (slot.group != 0) {
      if (group != 0 && group != slot.group) invalid();
      group = slot.group;
    }
    // A slot names at most one permitted attribute; where it names none, any attribute fails.
    for (const auto& [name, value] : child.attributes)
      if (!slot.attribute || name != slot.attribute) invalid();
    if (slot.content == Content::kLeaf && !child.children.empty()) invalid();
    at = i;
    seen_at = true;
    seen[i] = true;
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    // A required slot inside a group is demanded only when that group was chosen.
    const bool required = slots[i].occurs == Occurs::kRequired || slots[i].occurs == Occurs::kSome;
    if (required && !seen[i] && (slots[i].group == 0 || slots[i].group == group)) invalid();
  }
  return group;
}

void check_attributes(const xml::Element& element, const std::vector<std::string>& allowed) {
  for (const auto& [name, value] : element.attributes) {
    bool ok = false;
    for (const std::string& a : allowed) ok = ok || a == name;
    if (!ok) invalid();
  }
}

void check_enum(const xml::Element* leaf, const std::vector<std::string>& values) {
  // An absent leaf passes, so the result of a lookup for an optional field can be handed over
  // untested.
  if (!leaf) return;
  for (const std::string& v : values)
    if (leaf->text == v) return;
  invalid();
}

void check_bool(const xml::Element* leaf) { check_enum(leaf, {"true", "false"}); }

void check_positive_int(const xml::Element* leaf) {
  if (!leaf) return;
  // The ten-character limit keeps std::stoll within range. "4294967296" has ten digits and is
  // refused by the final comparison. Signs are not digits, so "+5" fails as well.
  const std::string& t = leaf->text;
  // INTTYPE: a 32-bit signed integer.
  if (t.empty() || t.size() > 10) invalid();
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) invalid();
  const long long n = std::stoll(t);
  if (n < 1 || n > 2147483647LL) invalid();
}

void check_date(const xml::Element* leaf) {
  if (leaf && !is_valid_date(leaf->text)) invalid();
}

void check_list_filter(const xml::Element* filter, int version) {
  if (!filter) return;
  // Being in different groups, ListID and FullName can each repeat but cannot be mixed. Group 0
  // means that the filter was empty.
  const int group = check_children(*filter, {{"ListID", Occurs::kMany, 1}, {"FullName", Occurs::kMany, 2}}, version);
  if (group == 0) invalid();
}

void check_ref(const xml::Element* ref, int version) {
  if (!ref) return;
  check_children(*ref, {{"ListID"}, {"FullName"}}, version);
  if (ref->children.empty()) invalid();
}

xml::Element status_reply(const xml::Element& rq, int code, const std::string& message) {
  std::string name = rq.name;
  // The last letter alone changes, so "GeneralSummaryReportQueryRq" is answered by
  // "GeneralSummaryReportQueryRs".
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "Rq") == 0) name.back() = 's';
  xml::Element rs(name);
  if (const std::string* id = rq.attribute("requestID")) rs.set_attribute("requestID", *id);
  rs.set_attribute("statusCode", std::to_string(code));
  // Code 0 gives Info, 530 Warn and 1060 Error. process_request_document reads this attribute back
  // to decide whether to stop.
  rs.set_attribute("statusSeverity", code < 500 ? "Info" : code < 1000 ? "Warn" : "Error");
  rs.set_attribute("statusMessage", message);
  return rs;
}

const std::vector<std::string>& supported_versions(const Settings& settings) {
  // What QuickBooks 2014 (major version 24) lists, for a file that names none.
  static const std::vector<std::string> v = {"1.0", "1.1", "2.0", "2.1", "3.0",  "4.0",  "4.1",  "5.0",
                                             "6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0"};
  // The reference may point into settings, so settings must outlive its use.
  return settings.versions.empty() ? v : settings.versions;
}

std::string not_found_message(const std::string& what) {
  return "Object \"" + what + "\" specified in the request cannot be found.";
}

}  // namespace requests

namespace {

using requests::Handler;

const std::vector<Handler>& handlers() {
  // find_handler hands out pointers into this vector, so it is filled completely in the lambda and
  // is constant afterwards.
  static const std::vector<Handler> table = [] {
    std::vector<Handler> t;
    requests::add_session_handlers(t);
    requests::add_list_handlers(t);
    requests::add_txn_handlers(t);
    requests::add_dataext_handlers(t);
    requests::add_write_handlers(t);
    // Checking and running are separate callbacks, so the whole document can be checked before
    // anything runs. That order also meets the report's need for a validated request.
    t.push_back(
        {"GeneralSummaryReportQueryRq", 20, false,
         [](const xml::Element& rq, int version) {
           requests::check_attributes(rq, {"requestID"});
           validate_general_summary_report(rq, version);
         },
         [](requests::Context& ctx, const xml::Element& rq) { return general_summary_report(ctx.session, rq); }});
    return t;
  }();
  return table;
}

const Handler* find_handler(const std::string& name) {
  for (const Handler& h : handlers())
    if (h.name == name) return &h;
  return nullptr;
}

// "13.0" -> 130; -1 when the text is no version.
int version_tenths(const std::string& text) {
  size_t i = 0;
  int major = 0;
  // At most three digits are read, so a long run of them cannot overflow.
  while (i < text.size() && i < 4 && std::isdigit(static_cast<unsigned char>(text[i])))
    major = major * 10 + (text[i++] - '0');
  // For "13.0" the loop stops at i = 2 with major 13, and the result is 13 * 10 + 0 = 130. Exactly
  // one digit may follow the point, so "13.10" is refused.
  if (i == 0 || i > 3 || i + 2 != text.size() || text[i] != '.' ||
      !std::isdigit(static_cast<unsigned char>(text[i + 1])))
    return -1;
  return major * 10 + (text[i + 1] - '0');
}

// The version of the one <?qbxml version="X"?> instruction, read from its
// text as written (an instruction holds no references), checked against what
// this QuickBooks supports.
int declared_version(const xml::Document& doc, const Settings& settings) {
  const xml::ProcessingInstruction* pi = nullptr;
  // The loop carries on after a match so that a second qbxml instruction is noticed and refused.
  // Instructions with other targets are ignored.
  for (const auto& p : doc.prolog) {
    if (p.target != "qbxml") continue;
    if (pi) requests::invalid();
    pi = &p;
  }
  if (!pi) requests::invalid();
  // version, an optional space around "=", the value in either quote.
  std::string_view data = pi->data;
  auto skip_space = [&] {
    while (!data.empty() && std::isspace(static_cast<unsigned char>(data.front()))) data.remove_prefix(1);
  };
  if (data.substr(0, 7) != "version") requests::invalid();
  data.remove_prefix(7);
  skip_space();
  if (data.empty() || data.front() != '=') requests::invalid();
  data.remove_prefix(1);
  skip_space();
  if (data.empty() || (data.front() != '"' && data.front() != '\'')) requests::invalid();
  const size_t close = data.find(data.front(), 1);
  if (close == std::string_view::npos) requests::invalid();
  // The opening quote is at index 0, so for a quoted 13.0 the closing quote is at 5 and the value
  // is the 4 characters from index 1.
  const std::string text(data.substr(1, close - 1));
  data.remove_prefix(close + 1);
  skip_space();
  if (!data.empty()) requests::invalid();
  const int version = version_tenths(text);
  // Versions are compared as numbers, not as text. The test for version >= 0 keeps an unreadable
  // version from matching a listed entry that is itself unreadable, as both would be -1.
  for (const std::string& s : requests::supported_versions(settings))
    if (version >= 0 && version_tenths(s) == version) return version;
  requests::invalid();
}

bool is_error(const xml::Element& rs) {
  const std::string* severity = rs.attribute("statusSeverity");
  return severity && *severity == "Error";
}

}  // namespace

std::string process_request_document(Session& session, const std::string& document) {
  xml::Document doc;
  try {
    doc = xml::parse_text_document(document);
  } catch (const xml::ParseError&) {
    // Text that is not well-formed XML fails in the same way as a document that breaks the schema.
    requests::invalid();
  }
  const Settings settings = session.file->settings();
  const int version = declared_version(doc, settings);
  if (doc.root.name != "QBXML" || !doc.root.attributes.empty() || !doc.root.text.empty() ||
      doc.root.children.size() != 1 || doc.root.children[0].name != "QBXMLMsgsRq")
    requests::invalid();
  const xml::Element& set = doc.root.children[0];
  requests::check_attributes(set, {"onError"});
  const std::string* on_error = set.attribute("onError");
  if (!on_error) requests::invalid();
  // Tested ahead of the general check on onError, which would report this value as a parse error
  // instead of with its own code.
  if (*on_error == "rollbackOnError")
    throw StandInError(static_cast<int32_t>(0x80040413),
                       "QuickBooks does not support the \"rollbackOnError\" value of the "
                       "\"onError\" attribute.");
  if (*on_error != "stopOnError" && *on_error != "continueOnError") requests::invalid();
  for (char c : set.text)
    if (!std::isspace(static_cast<unsigned char>(c))) requests::invalid();

  // plan[i] belongs to set.children[i]. It is complete before the first request runs, so an
  // invalid third request keeps the first two from running.
  std::vector<const Handler*> plan;
  for (const xml::Element& rq : set.children) {
    const Handler* h = find_handler(rq.name);
    if (!h || h->since > version) requests::invalid();
    h->validate(rq, version);
    plan.push_back(h);
  }

  // Read once, so the same list of faults applies to all the requests of this document.
  const std::vector<Fault> faults = session.file->faults();
  requests::Context ctx{session, version};
  xml::Element replies("QBXMLMsgsRs");
  for (size_t i = 0; i < plan.size(); ++i) {
    const xml::Element& rq = set.children[i];
    const Fault* fault = nullptr;
    // The search does not stop at a match, so the last fault for a name wins. A fault with a
    // request number other than 0 is passed over here.
    for (const Fault& f : faults)
      if (f.request_number == 0 && !f.request_name.empty() && f.request_name == rq.name) fault = &f;
    xml::Element rs;
    const std::string* request_id = rq.attribute("requestID");
    // A fault's status takes the place of the handler, which is not run.
    if (fault) {
      rs = requests::status_reply(rq, fault->status_code, fault->status_message);
    } else if (request_id && request_id->size() > 50) {
      // The reply is made from an element without attributes, so the overlong id is quoted in the
      // message but not echoed as requestID.
      xml::Element bare(rq.name);
      rs = requests::status_reply(
          bare, 1060, "The request ID \"" + *request_id + "\" is invalid, possibly too long, max 50 chars.");
    } else if (plan[i]->writes) {
      // The transaction is opened before the handler runs and committed whatever status the reply
      // has; an exception from the handler skips the commit. after_commit is called once commit
      // has returned.
      std::unique_ptr<CompanyFile::Transaction> txn = session.begin_write(plan[i]->reads_books);
      rs = plan[i]->run(ctx, rq);
      txn->commit();
      if (plan[i]->after_commit) plan[i]->after_commit(ctx, rs);
    } else {
      rs = plan[i]->run(ctx, rq);
    }
    // Worked out before rs is moved into the replies. Under stopOnError the failed request is
    // still answered, but those after it get no reply; a warning does not stop the run.
    const bool stop = is_error(rs) && *on_error == "stopOnError";
    replies.children.push_back(std::move(rs));
    if (stop) break;
  }
  xml::Element root("QBXML");
  root.children.push_back(std::move(replies));
  return "<?xml version=\"1.0\" ?>\n" + xml::to_reply_lines(root);
}

}  // namespace qbstandin
