#pragma once
// A small XML element tree for the stand-in: request documents, stored records
// (their ...Ret text), fixtures and replies. qbXML has no mixed content, so an
// element holds either text or children; comments are dropped on parsing.
// Documents are read by libxml2 (xml.cpp), written here in QuickBooks' layout.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qbstandin::xml {

/// A document that is not well-formed XML; what() says what and where.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;                                             // unescaped
  std::vector<Element> children;

  Element() = default;
  explicit Element(std::string n, std::string t = {}) : name(std::move(n)), text(std::move(t)) {}

  /// First child of that name, or null.
  const Element* child(std::string_view child_name) const;
  Element* child(std::string_view child_name);
  /// Every child of that name, in order.
  std::vector<const Element*> children_named(std::string_view child_name) const;
  /// Text of the first child of that name; `fallback` when there is none.
  std::string child_text(std::string_view child_name, const std::string& fallback = {}) const;
  /// Attribute value, or null when absent.
  const std::string* attribute(std::string_view attr_name) const;
  /// Sets (or adds, at the end) an attribute.
  void set_attribute(const std::string& attr_name, const std::string& value);
  /// Appends a child and returns it (the reference lives until the next append).
  Element& add(std::string child_name, std::string child_text = {});
  /// Removes every child of that name; returns how many.
  size_t remove_children(std::string_view child_name);
};

struct ProcessingInstruction {
  std::string target;  // "xml", "qbxml"
  std::string data;    // `version="13.0"`
};

struct Document {
  std::vector<ProcessingInstruction> prolog;  // before the root element, in order
  Element root;
};

/// Parses a whole document given as a file's bytes (a fixture), in the
/// encoding its byte order mark or declaration names, UTF-8 without either.
/// Throws ParseError when it is not well-formed, has no root element, a
/// DOCTYPE (never loaded: replies and requests carry none), text after the
/// root element, or an element with more attributes than qbXML ever uses.
Document parse_document(const std::string& bytes);
/// Parses a whole document that is Unicode text already, held as UTF-8 (a
/// request, which comes as a BSTR): an encoding its declaration names is not
/// applied again. Same rules otherwise.
Document parse_text_document(const std::string& utf8);
/// Parses one element (a stored record text, UTF-8); same rules, no prolog
/// expected, and no count of attributes (a record was counted with the
/// document it came in, or was written here).
Element parse_element(const std::string& text);

/// How many names (of elements, attributes, instructions) the reader of this
/// thread holds on to for the documents still to come; for tests.
size_t kept_names();

/// Escapes &, <, >, " and ' for text, and a carriage return as a character
/// reference (written raw it would be read back as a line feed).
std::string escape(std::string_view text);
/// Escapes an attribute value: as `escape`, and tab, line feed and carriage
/// return as character references, which attribute normalisation keeps (a
/// reader turns them into spaces when they are written raw).
std::string escape_attribute(std::string_view value);
/// The element as compact XML: no white space between elements; an element
/// without text or children is written as <Name></Name> (or <Name .../> when
/// `self_close_empty`).
std::string to_string(const Element& element, bool self_close_empty = false);
/// The element the way QuickBooks writes replies: each element on its own line,
/// no indentation; leaf elements on one line; attributes in order.
std::string to_reply_lines(const Element& element);

}  // namespace qbstandin::xml
