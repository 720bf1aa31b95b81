#include "qbstandin/xml.h"

// Reading is libxml2's, through its SAX interface straight into the element
// tree: a conforming parser refuses whatever is not well-formed XML 1.0 (bad
// UTF-8, undeclared entities, control characters, duplicate attributes, ...),
// as QuickBooks refuses it, and building the tree from the events costs no
// second pass. No DTD is ever read: a DOCTYPE stops the parse at once, before
// its internal subset, and nothing is fetched from anywhere. White space
// between elements is dropped; an element's text is kept only when it has no
// children. A request is Unicode text already (it comes as a BSTR), so the
// encoding its declaration names is not applied to it again; a fixture is a
// file's bytes, read in the encoding its byte order mark or declaration
// names. Writing stays here: replies follow QuickBooks' layout to the byte,
// which no library writer produces.

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace qbstandin::xml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True for an empty string as well.
bool all_space(const std::string& s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

const char* text_of(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// What the parser's events have built so far.
struct Builder {
  Document doc;
  bool have_root = false;
  std::vector<Element*>& open;  // the path to the element being read
  std::string error;            // the first error, "line L, column C: what"
  xmlParserCtxtPtr ctxt = nullptr;
};

// The parse under way on this thread (the SAX events carry only the context).
thread_local Builder* t_builder = nullptr;

void on_start(void*, const xmlChar* name, const xmlChar** attributes) {
  Builder& b = *t_builder;
  Element* e;
  if (b.open.empty()) {
    e = &b.doc.root;
    b.have_root = true;
  } else {
    // Adding to the parent moves only its earlier children, all closed.
    std::vector<Element>& siblings = b.open.back()->children;
    if (siblings.empty()) siblings.reserve(4);
    e = &siblings.emplace_back();
  }
  e->name = text_of(name);
  if (attributes) {
    for (const xmlChar** a = attributes; a[0]; a += 2) {
      auto& [n, v] = e->attributes.emplace_back();
      n = text_of(a[0]);
      if (a[1]) v = text_of(a[1]);
    }
  }
  b.open.push_back(e);
}

void on_end(void*, const xmlChar*) {
  Builder& b = *t_builder;
  Element& e = *b.open.back();
  // qbXML has no mixed content: the white space between children is layout.
  if (!e.children.empty() && all_space(e.text)) e.text.clear();
  b.open.pop_back();
}

void on_text(void*, const xmlChar* text, int length) {
  Builder& b = *t_builder;
  if (!b.open.empty()) b.open.back()->text.append(text_of(text), static_cast<size_t>(length));
}

void on_instruction(void*, const xmlChar* target, const xmlChar* data) {
  Builder& b = *t_builder;
  if (!b.have_root) b.doc.prolog.push_back({text_of(target), data ? text_of(data) : ""});
}

void on_doctype(void*, const xmlChar*, const xmlChar*, const xmlChar*) {
  Builder& b = *t_builder;
  if (b.error.empty()) b.error = "line " + std::to_string(xmlSAX2GetLineNumber(b.ctxt)) + ": a DOCTYPE is not accepted";
  xmlStopParser(b.ctxt);
}

// Called for every error with the parser's record of it already filled in.
void on_error(void* context, const char*, ...) {
  Builder& b = *t_builder;
  const xmlError* error = xmlCtxtGetLastError(context);
  if (!b.error.empty() || !error || error->level < XML_ERR_ERROR) return;
  std::string what = error->message ? error->message : "not well-formed";
  while (!what.empty() && is_space(what.back())) what.pop_back();
  for (char& c : what)
    if (c == '\n') c = ' ';
  b.error = "line " + std::to_string(error->line) + ", column " + std::to_string(error->int2) + ": " + what;
}

void on_warning(void*, const char*, ...) {}

// Only the events the tree needs; everything that could read a DTD or an
// entity from elsewhere stays unset.
xmlSAXHandler make_handler() {
  xmlSAXHandler h;
  std::memset(&h, 0, sizeof h);
  // The SAX1 events: no namespace processing (qbXML has none), so names and
  // xmlns attributes stay as written, and the cheaper start-tag path.
  h.initialized = 1;
  h.startElement = on_start;
  h.endElement = on_end;
  h.characters = on_text;
  h.ignorableWhitespace = on_text;
  h.cdataBlock = on_text;
  h.processingInstruction = on_instruction;
  h.internalSubset = on_doctype;
  h.error = on_error;
  h.fatalError = on_error;
  h.warning = on_warning;
  return h;
}

struct ContextFree {
  void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// One parser context per thread, kept: making one costs more than reading a
// stored record. Its name dictionary outlives every reset, so a context that
// has been sent more names than qbXML has is dropped after its document:
// otherwise a session's memory would grow with every new name it is sent,
// until the dictionary's cap refuses every document.
constexpr size_t kKeptNames = 2000;

thread_local std::unique_ptr<xmlParserCtxt, ContextFree> t_kept;

xmlParserCtxtPtr context() {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (!t_kept) {
    t_kept.reset(xmlNewParserCtxt());
    if (!t_kept) throw std::bad_alloc();
    static const xmlSAXHandler handler = make_handler();
    std::memcpy(t_kept->sax, &handler, sizeof handler);
  }
  return t_kept.get();
}

// libxml2 2.9 checks each attribute of a start tag against all before it,
// so 200,000 of them take most of a minute; no qbXML element has more than
// a handful. The count is taken first, in one pass over the markup: `=`
// outside quotes inside a start tag.
constexpr size_t kMaxAttributes = 64;

// The text as code units: Wide 0 bytes, 1 UTF-16 little-endian, 2 big-endian.
template <int Wide>
struct Units {
  const unsigned char* p;
  size_t n;

  uint32_t operator[](size_t i) const {
    if constexpr (Wide == 0) return p[i];
    if constexpr (Wide == 1) return p[2 * i] | p[2 * i + 1] << 8;
    return p[2 * i] << 8 | p[2 * i + 1];
  }
  // The first unit c at or after i, or n.
  size_t find(uint32_t c, size_t i) const {
    if constexpr (Wide == 0) {
      const void* at = i < n ? std::memchr(p + i, static_cast<int>(c), n - i) : nullptr;
      return at ? static_cast<size_t>(static_cast<const unsigned char*>(at) - p) : n;
    }
    while (i < n && (*this)[i] != c) ++i;
    return i;
  }
  bool starts(size_t i, const char* s) const {
    for (; *s; ++s, ++i)
      if (i >= n || (*this)[i] != static_cast<unsigned char>(*s)) return false;
    return true;
  }
  // The unit after the first `end` at or after i, or n.
  size_t past(size_t i, const char* end) const {
    for (i = find(static_cast<unsigned char>(end[0]), i); i < n && !starts(i, end);)
      i = find(static_cast<unsigned char>(end[0]), i + 1);
    return i < n ? i + std::strlen(end) : n;
  }
};

// Where the first start tag with too many attributes begins, or npos.
template <int Wide>
size_t crowded_tag(const Units<Wide>& u) {
  for (size_t i = u.find('<', 0); i < u.n; i = u.find('<', i)) {
    const uint32_t next = i + 1 < u.n ? u[i + 1] : 0;
    if (u.starts(i, "<!--")) {
      i = u.past(i + 4, "-->");
    } else if (u.starts(i, "<![CDATA[")) {
      i = u.past(i + 9, "]]>");
    } else if (next == '?') {
      i = u.past(i + 2, "?>");
    } else if (next == '!' || next == '/') {
      i += 2;
    } else {
      const size_t tag = i;
      size_t count = 0;
      for (++i; i < u.n; ++i) {
        const uint32_t c = u[i];
        if (c == '"' || c == '\'') {
          i = u.find(c, i + 1);
        } else if (c == '=') {
          if (++count > kMaxAttributes) return tag;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return std::string::npos;
}

void check_attribute_counts(const std::string& text, bool bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  // Bytes in UTF-16 (by its byte order mark or its first character) are
  // read in code units; every other encoding libxml2 reads keeps ASCII.
  int wide = 0;
  if (bytes && size >= 2) {
    if ((p[0] == 0xFF && p[1] == 0xFE) || (size >= 4 && p[0] == '<' && !p[1] && p[2] && !p[3])) wide = 1;
    if ((p[0] == 0xFE && p[1] == 0xFF) || (size >= 4 && !p[0] && p[1] == '<' && !p[2] && p[3])) wide = 2;
  }
  auto check = [](const auto& u) {
    const size_t at = crowded_tag(u);
    if (at == std::string::npos) return;
    size_t line = 1;
    for (size_t i = u.find('\n', 0); i < at; i = u.find('\n', i + 1)) ++line;
    throw ParseError("line " + std::to_string(line) + ": an element with more than " + std::to_string(kMaxAttributes) +
                     " attributes");
  };
  if (wide == 0) check(Units<0>{p, size});
  if (wide == 1) check(Units<1>{p, size / 2});
  if (wide == 2) check(Units<2>{p, size / 2});
}

// NOENT only makes the predefined entities and character references in
// attribute values come back decoded: with the DOCTYPE refused there are no
// other entities. NONET: nothing is ever fetched.
constexpr int kOptions = XML_PARSE_NOENT | XML_PARSE_NONET;

enum class Input {
  bytes,   // a file's bytes, in the encoding its byte order mark or declaration names (UTF-8 without either)
  text,    // Unicode text already, as UTF-8: a declared encoding is not applied again
  record,  // a stored record: text, which passed as part of a document or was written here
};

Document parse(const std::string& text, Input kind) {
  if (text.empty()) throw ParseError("line 1, column 1: no root element");
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw ParseError("the document is too large");
  const bool bytes = kind == Input::bytes;
  // Records are read far more often than anything else, and were counted.
  if (kind != Input::record) check_attribute_counts(text, bytes);
  thread_local std::vector<Element*> open;  // kept for its room
  open.clear();
  Builder b{{}, false, open, {}, nullptr};
  t_builder = &b;
  xmlParserCtxtPtr ctxt = context();
  struct Reset {
    xmlParserCtxtPtr ctxt;
    ~Reset() {
      t_builder = nullptr;
      if (!ctxt->dict || xmlDictSize(ctxt->dict) > static_cast<int>(kKeptNames)) t_kept.reset();
    }
  } reset{ctxt};
  b.ctxt = ctxt;
  xmlCtxtReset(ctxt);
  xmlParserInputBufferPtr input =
      xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
  if (!input) throw std::bad_alloc();
  // The whole text is in the buffer: without a read callback the parser
  // knows there is nothing more to read, instead of asking at every step.
  // Bytes keep it: after a switch of encoding libxml2 converts the rest of
  // the input only as it reads more through it.
  if (!bytes) input->readcallback = nullptr;
  xmlParserInputPtr stream = xmlNewIOInputStream(ctxt, input, XML_CHAR_ENCODING_NONE);
  if (!stream) {
    xmlFreeParserInputBuffer(input);
    throw std::bad_alloc();
  }
  inputPush(ctxt, stream);
  // Options only ever add to the context's; this one must also go.
  ctxt->options &= ~XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt, bytes ? kOptions : kOptions | XML_PARSE_IGNORE_ENC);
  xmlParseDocument(ctxt);
  if (ctxt->myDoc) {  // never built: the events build ours
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  const bool well_formed = ctxt->wellFormed != 0;
  if (!b.error.empty()) throw ParseError(b.error);
  if (!well_formed || !b.have_root || !b.open.empty()) throw ParseError("the document is not well-formed");
  // libxml2 takes a NUL character for the end of the input: whatever follows
  // it is text after the root element all the same.
  const xmlParserInputPtr in = ctxt->input;
  if (in && (in->cur < in->end || (in->buf && in->buf->raw && xmlBufUse(in->buf->raw) > 0)))
    throw ParseError("line " + std::to_string(in->line) + ", column " + std::to_string(in->col) +
                     ": Extra content at the end of the document");
  // The declaration is the parser's own business, not an instruction; the
  // tree keeps it at the head of the prolog all the same.
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  if (rest.size() > 5 && rest.substr(0, 5) == "<?xml" && is_space(rest[5])) {
    const size_t close = rest.find("?>");
    std::string_view data = rest.substr(5, close == std::string_view::npos ? 0 : close - 5);
    while (!data.empty() && is_space(data.front())) data.remove_prefix(1);
    while (!data.empty() && is_space(data.back())) data.remove_suffix(1);
    b.doc.prolog.insert(b.doc.prolog.begin(), ProcessingInstruction{"xml", std::string(data)});
  }
  return std::move(b.doc);
}

void write_start(std::string& out, const Element& e) {
  out += '<';
  out += e.name;
  for (const auto& [n, v] : e.attributes) {
    out += ' ';
    out += n;
    out += "=\"";
    out += escape_attribute(v);
    out += '"';
  }
}

// Recursive, with self_close_empty passed down to every level. Text goes before the children, so
// an element holding both loses the places where its text stood between them.
void write_compact(std::string& out, const Element& e, bool self_close_empty) {
  write_start(out, e);
  if (self_close_empty && e.text.empty() && e.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  out += escape(e.text);
  for (const Element& c : e.children) write_compact(out, c, self_close_empty);
  out += "</";
  out += e.name;
  out += '>';
}

// Unlike write_compact, an element without text or children always becomes "<Name />" here. One
// with children puts its start tag, any text, and its end tag on lines of their own; a leaf stays
// on one line, since a break inside it would become part of its text.
void write_lines(std::string& out, const Element& e) {
  write_start(out, e);
  if (e.text.empty() && e.children.empty()) {
    out += " />\n";
    return;
  }
  out += '>';
  if (e.children.empty()) {
    out += escape(e.text);
  } else {
    out += '\n';
    if (!e.text.empty()) {
      out += escape(e.text);
      out += '\n';
    }
    for (const Element& c : e.children) write_lines(out, c);
  }
  out += "</";
  out += e.name;
  out += ">\n";
}

}  // namespace

const Element* Element::child(std::string_view child_name) const {
  for (const Element& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

Element* Element::child(std::string_view child_name) {
  for (Element& c : children)
    if (c.name == child_name) return &c;
  return nullptr;
}

std::vector<const Element*> Element::children_named(std::string_view child_name) const {
  std::vector<const Element*> out;
  for (const Element& c : children)
    if (c.name == child_name) out.push_back(&c);
  return out;
}

// A child that is present but empty gives an empty string, not the fallback.
std::string Element::child_text(std::string_view child_name, const std::string& fallback) const {
  const Element* c = child(child_name);
  return c ? c->text : fallback;
}

const std::string* Element::attribute(std::string_view attr_name) const {
  for (const auto& a : attributes)
    if (a.first == attr_name) return &a.second;
  return nullptr;
}

// Replaces in place, so the attribute keeps its position and no duplicate arises, which the parser
// would refuse on reading the text back.
void Element::set_attribute(const std::string& attr_name, const std::string& value) {
  for (auto& a : attributes) {
    if (a.first == attr_name) {
      a.second = value;
      return;
    }
  }
  attributes.emplace_back(attr_name, value);
}

Element& Element::add(std::string child_name, std::string child_text) {
  children.emplace_back(std::move(child_name), std::move(child_text));
  return children.back();
}

// The survivors move to a new vector in their old order, so pointers to children obtained earlier
// become invalid even when nothing was removed.
size_t Element::remove_children(std::string_view child_name) {
  const size_t before = children.size();
  std::vector<Element> kept;
  kept.reserve(children.size());
  for (Element& c : children)
    if (c.name != child_name) kept.push_back(std::move(c));
  children = std::move(kept);
  return before - children.size();
}

Document parse_document(const std::string& bytes) { return parse(bytes, Input::bytes); }

Document parse_text_document(const std::string& utf8) { return parse(utf8, Input::text); }

size_t kept_names() { return t_kept && t_kept->dict ? static_cast<size_t>(xmlDictSize(t_kept->dict)) : 0; }

Element parse_element(const std::string& text) {
  Document doc = parse(text, Input::record);
  if (!doc.prolog.empty()) throw ParseError("a stored record carries no prolog");
  return std::move(doc.root);
}

namespace {

// In an attribute a reader also normalises a raw tab or line break to a
// space, so those go as references too; in text only a carriage return
// does (a reader turns it into a line feed).
std::string escape_as(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\r': out += "&#13;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string escape(std::string_view text) { return escape_as(text, false); }

std::string escape_attribute(std::string_view value) { return escape_as(value, true); }

std::string to_string(const Element& element, bool self_close_empty) {
  std::string out;
  write_compact(out, element, self_close_empty);
  return out;
}

std::string to_reply_lines(const Element& element) {
  std::string out;
  write_lines(out, element);
  return out;
}

}  // namespace qbstandin::xml
