#include "qbstandin/xml.h"

// A strict little parser: whatever is not well-formed XML 1.0 (for the subset
// qbXML uses) is refused, because QuickBooks refuses it too and a lenient
// stand-in would hide a broken request. White space between elements is
// dropped; an element's text is kept only when it has no children.

#include <cstdint>
#include <cstdio>

namespace qbstandin::xml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool all_space(const std::string& s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the UTF-8 sequence at s[i], or 0 when it is none (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t utf8_length(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Document document() {
    // XML forbids the control characters but tab, line feed and carriage
    // return anywhere, even written raw, and QuickBooks' parser refuses them;
    // the text must be UTF-8, the encoding of every document here.
    for (size_t i = 0; i < s_.size();) {
      const unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c < 0x20 && !is_space(s_[i])) {
        pos_ = i;
        fail("a control character XML does not allow");
      }
      const size_t n = utf8_length(s_, i);
      if (n == 0) {
        pos_ = i;
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02X", c);
        fail(std::string("byte ") + byte + " is not UTF-8");
      }
      i += n;
    }
    Document doc;
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    bool have_root = false;
    for (;;) {
      skip_space();
      if (at_end()) break;
      if (looking_at("<?")) {
        ProcessingInstruction pi = processing_instruction();
        if (!have_root) doc.prolog.push_back(std::move(pi));
      } else if (looking_at("<!--")) {
        comment();
      } else if (looking_at("<!DOCTYPE")) {
        fail("a DOCTYPE is not accepted");
      } else if (looking_at("<")) {
        if (have_root) fail("text after the root element");
        doc.root = element();
        have_root = true;
      } else {
        fail(have_root ? "text after the root element" : "text before the root element");
      }
    }
    if (!have_root) fail("no root element");
    return doc;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    int line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw ParseError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                     what);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  bool looking_at(std::string_view t) const { return s_.substr(pos_, t.size()) == t; }
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  void skip_space() {
    while (!at_end() && is_space(s_[pos_])) ++pos_;
  }
  void expect(std::string_view t) {
    if (!looking_at(t)) fail("expected \"" + std::string(t) + "\"");
    pos_ += t.size();
  }

  std::string name() {
    if (!is_name_start(peek())) fail("expected a name");
    const size_t start = pos_;
    while (!at_end() && is_name_char(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  ProcessingInstruction processing_instruction() {
    const size_t start = pos_;
    expect("<?");
    ProcessingInstruction pi;
    pi.target = name();
    const bool is_decl = pi.target.size() == 3 && (pi.target[0] | 0x20) == 'x' &&
                         (pi.target[1] | 0x20) == 'm' && (pi.target[2] | 0x20) == 'l';
    if (is_decl && (pi.target != "xml" || start != bom_length())) {
      pos_ = start;
      fail("an XML declaration is allowed only at the very start");
    }
    const size_t end = s_.find("?>", pos_);
    if (end == std::string_view::npos) fail("unterminated processing instruction");
    if (pos_ < end && !is_space(s_[pos_])) fail("bad processing instruction target");
    std::string_view data = s_.substr(pos_, end - pos_);
    while (!data.empty() && is_space(data.front())) data.remove_prefix(1);
    while (!data.empty() && is_space(data.back())) data.remove_suffix(1);
    pi.data = std::string(data);
    pos_ = end + 2;
    return pi;
  }

  size_t bom_length() const { return s_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

  void comment() {
    expect("<!--");
    const size_t end = s_.find("--", pos_);
    if (end == std::string_view::npos) fail("unterminated comment");
    pos_ = end;
    if (!looking_at("-->")) fail("\"--\" inside a comment");
    pos_ += 3;
  }

  // Appends the character or entity reference at pos_ (just past '&').
  void reference(std::string& out) {
    const size_t semi = s_.find(';', pos_);
    if (semi == std::string_view::npos || semi - pos_ > 12) fail("bad entity reference");
    const std::string_view ref = s_.substr(pos_, semi - pos_);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) fail("bad character reference");
      uint32_t cp = 0;
      for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else fail("bad character reference");
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (cp > 0x10FFFF) fail("character reference out of range");
      }
      const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                           (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
      if (!allowed) fail("character reference to a character XML does not allow");
      append_utf8(out, cp);
    } else {
      fail("unknown entity \"&" + std::string(ref) + ";\"");
    }
    pos_ = semi + 1;
  }

  std::string attribute_value() {
    const char quote = peek();
    if (quote != '"' && quote != '\'') fail("attribute value must be quoted");
    ++pos_;
    std::string value;
    for (;;) {
      if (at_end()) fail("unterminated attribute value");
      const char c = s_[pos_];
      if (c == quote) {
        ++pos_;
        return value;
      }
      if (c == '<') fail("\"<\" inside an attribute value");
      if (c == '&') {
        ++pos_;
        reference(value);
        continue;
      }
      // Attribute-value normalisation: each white-space character becomes a space.
      value += is_space(c) ? ' ' : c;
      ++pos_;
    }
  }

  Element element() {
    if (++depth_ > 200) fail("elements nested too deeply");
    expect("<");
    Element e;
    e.name = name();
    for (;;) {
      const size_t before = pos_;
      skip_space();
      if (looking_at("/>")) {
        pos_ += 2;
        --depth_;
        return e;
      }
      if (looking_at(">")) {
        ++pos_;
        break;
      }
      if (pos_ == before) fail("expected white space, \">\" or \"/>\"");
      std::string attr = name();
      if (e.attribute(attr)) fail("attribute \"" + attr + "\" given twice");
      skip_space();
      expect("=");
      skip_space();
      e.attributes.emplace_back(std::move(attr), attribute_value());
    }
    std::string text;
    for (;;) {
      if (at_end()) fail("element <" + e.name + "> is not closed");
      const char c = s_[pos_];
      if (c == '<') {
        if (looking_at("</")) {
          pos_ += 2;
          const std::string closing = name();
          if (closing != e.name) fail("</" + closing + "> closes <" + e.name + ">");
          skip_space();
          expect(">");
          break;
        }
        if (looking_at("<!--")) {
          comment();
        } else if (looking_at("<![CDATA[")) {
          pos_ += 9;
          const size_t end = s_.find("]]>", pos_);
          if (end == std::string_view::npos) fail("unterminated CDATA section");
          text.append(s_.substr(pos_, end - pos_));
          pos_ = end + 3;
        } else if (looking_at("<?")) {
          processing_instruction();
        } else if (looking_at("<!")) {
          fail("markup declaration inside an element");
        } else {
          e.children.push_back(element());
        }
      } else if (c == '&') {
        ++pos_;
        reference(text);
      } else {
        if (looking_at("]]>")) fail("\"]]>\" in text");
        text += c;
        ++pos_;
      }
    }
    // qbXML has no mixed content: the white space between children is layout.
    if (e.children.empty() || !all_space(text)) e.text = std::move(text);
    --depth_;
    return e;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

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

std::string Element::child_text(std::string_view child_name, const std::string& fallback) const {
  const Element* c = child(child_name);
  return c ? c->text : fallback;
}

const std::string* Element::attribute(std::string_view attr_name) const {
  for (const auto& a : attributes)
    if (a.first == attr_name) return &a.second;
  return nullptr;
}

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

size_t Element::remove_children(std::string_view child_name) {
  const size_t before = children.size();
  std::vector<Element> kept;
  kept.reserve(children.size());
  for (Element& c : children)
    if (c.name != child_name) kept.push_back(std::move(c));
  children = std::move(kept);
  return before - children.size();
}

Document parse_document(std::string_view text) { return Parser(text).document(); }

Element parse_element(std::string_view text) {
  Document doc = Parser(text).document();
  if (!doc.prolog.empty()) throw ParseError("a stored record carries no prolog");
  return std::move(doc.root);
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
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

std::string escape_attribute(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      // A reader normalises these to a space when written raw.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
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
