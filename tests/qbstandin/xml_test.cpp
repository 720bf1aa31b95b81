#include "qbstandin/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace qbstandin::xml {
namespace {

// A request document as the programs send it, with the prolog kept in order.
TEST(StandInXml, ParsesRequestDocumentWithProlog) {
  const Document doc = parse_document("<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?>"
                                      "<QBXML><QBXMLMsgsRq onError='stopOnError'>\n"
                                      "  <HostQueryRq requestID=\"1\"></HostQueryRq>\n"
                                      "</QBXMLMsgsRq></QBXML>");
  ASSERT_EQ(2u, doc.prolog.size());
  EXPECT_EQ("xml", doc.prolog[0].target);
  EXPECT_EQ("qbxml", doc.prolog[1].target);
  EXPECT_EQ("version=\"13.0\"", doc.prolog[1].data);
  EXPECT_EQ("QBXML", doc.root.name);
  const Element* set = doc.root.child("QBXMLMsgsRq");
  ASSERT_NE(nullptr, set);
  ASSERT_NE(nullptr, set->attribute("onError"));
  EXPECT_EQ("stopOnError", *set->attribute("onError"));
  ASSERT_EQ(1u, set->children.size());  // the layout white space is not a child
  EXPECT_EQ("", set->text);
  EXPECT_EQ("1", *set->children[0].attribute("requestID"));
}

// Text comes back unescaped whichever way it was written.
TEST(StandInXml, DecodesEntitiesReferencesAndCdata) {
  struct {
    const char* xml;
    const char* text;
  } const cases[] = {
      {"<A>Tom &amp; Jerry &lt;3 &gt; &quot;x&quot; &apos;y&apos;</A>", "Tom & Jerry <3 > \"x\" 'y'"},
      {"<A>&#65;&#x42;&#x20AC;</A>", "AB\xE2\x82\xAC"},         // decimal, hex, three-byte UTF-8
      {"<A><![CDATA[<not> & markup]]></A>", "<not> & markup"},  // CDATA is literal
      {"<A>a<!-- dropped -->b</A>", "ab"},                      // comments vanish
      {"<A>  </A>", "  "},                                      // a leaf keeps its white space
      {"<A/>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(c.text, parse_element(c.xml).text);
  }
  const Element e = parse_element("<A b=\"1 &amp; 2\" c='it&apos;s'/>");
  EXPECT_EQ("1 & 2", *e.attribute("b"));
  EXPECT_EQ("it's", *e.attribute("c"));
  EXPECT_EQ(nullptr, e.attribute("d"));
}

TEST(StandInXml, RefusesWhatIsNotWellFormed) {
  const char* const cases[] = {
      "",                                            // no root
      "<A>",                                         // not closed
      "<A></B>",                                     // wrong closing tag
      "<A><B></A></B>",                              // crossed
      "<A b=1/>",                                    // unquoted attribute
      "<A b='1' b='2'/>",                            // attribute twice
      "<A b='<'/>",                                  // < in attribute
      "<A>&nbsp;</A>",                               // entity XML does not predefine
      "<A>a & b</A>",                                // bare ampersand
      "<A>&#0;</A>",                                 // character XML forbids
      "<A>&#x110000;</A>",                           // beyond Unicode
      "<A/><B/>",                                    // two roots
      "<A/>trailing",                                // text after the root
      "<!DOCTYPE A><A/>",                            // DOCTYPE never loaded
      "<!DOCTYPE A [<!ENTITY x \"y\">]><A>&x;</A>",  // nor its entities
      "<!DOCTYPE A SYSTEM \"/etc/hostname\"><A/>",   // nor an external subset
      "<A><!-- a -- b --></A>",                      // double hyphen in a comment
      "<A><![CDATA[x</A>",                           // unterminated CDATA
      "<A/><?xml version=\"1.0\"?>",                 // declaration not first
      "<1A/>",                                       // bad name
      "<A>\x01</A>",                                 // raw control character in text
      "<A b='\x1f'/>",                               // and in an attribute value
      "<A>\xFF\xFE\xC3</A>",                         // not UTF-8
      "<A>\xC0\xAF</A>",                             // an overlong form
      "<A>\xED\xA0\x80</A>",                         // a surrogate
      "<A>\xC3</A>",                                 // cut short
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_THROW(parse_document(c), ParseError);
  }
}

// libxml2 stops at a NUL as at the end of its input: what follows is text
// after the root element all the same, by either road.
TEST(StandInXml, ANulHidesNothingAfterTheRoot) {
  const std::string nul(1, '\0');
  const std::string cases[] = {
      "<A></A>" + nul + "garbage<<<",
      "<A/>" + nul,
      "<A>x" + nul + "</A>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A/>" + nul + "garbage<<<",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_THROW(parse_document(c), ParseError);
    EXPECT_THROW(parse_text_document(c), ParseError);
  }
  EXPECT_NO_THROW(parse_document("<A/>\n \t\n"));  // white space after the root is no text
  EXPECT_NO_THROW(parse_text_document("<A/>\n \t\n"));
}

// An element with more attributes than any qbXML element has is refused
// before libxml2 compares them pair by pair; a `=` anywhere but between
// attributes does not count.
TEST(StandInXml, RefusesMoreAttributesThanQbxmlHas) {
  auto element = [](int attributes) {
    std::string e = "<A>\n<B";
    for (int i = 0; i < attributes; ++i) e += " a" + std::to_string(i) + (i % 2 ? "='x=>'" : "=\"=y=\"");
    const std::string equals(100, '=');
    return e + "/>" + equals + "<!--" + equals + "--><![CDATA[" + equals + "]]><?pi " + equals + "?><C" + " c = 'v'>" +
           equals + "</C></A>";
  };
  auto utf16 = [](const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += {c, '\0'};
    return out;
  };
  const Element read = parse_document(element(64)).root;
  EXPECT_EQ(64u, read.children.at(0).attributes.size());
  EXPECT_EQ("=y=", read.children.at(0).attributes.at(0).second);
  EXPECT_NO_THROW(parse_text_document(element(64)));
  EXPECT_NO_THROW(parse_document(utf16(element(64))));
  for (const int attributes : {65, 200000}) {
    SCOPED_TRACE(attributes);
    for (const std::string& bytes : {element(attributes), utf16(element(attributes))}) {
      try {
        parse_document(bytes);
        ADD_FAILURE() << "accepted";
      } catch (const ParseError& e) {
        EXPECT_EQ("line 2: an element with more than 64 attributes", std::string(e.what()));
      }
    }
    EXPECT_THROW(parse_text_document(element(attributes)), ParseError);
  }
}

TEST(StandInXml, ParseErrorSaysWhere) {
  try {
    parse_document("<A>\n<B>\n</C></A>");
    FAIL() << "accepted";
  } catch (const ParseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("line 3")) << e.what();
  }
}

TEST(StandInXml, EditsChildrenAndAttributes) {
  Element e("Ret");
  e.add("Line", "1");
  e.add("Other", "x");
  e.add("Line", "2");
  EXPECT_EQ(2u, e.children_named("Line").size());
  EXPECT_EQ("1", e.child_text("Line"));
  EXPECT_EQ("none", e.child_text("Missing", "none"));
  EXPECT_EQ(2u, e.remove_children("Line"));
  ASSERT_EQ(1u, e.children.size());
  EXPECT_EQ("Other", e.children[0].name);
  e.set_attribute("a", "1");
  e.set_attribute("b", "2");
  e.set_attribute("a", "3");  // replaced in place, order kept
  ASSERT_EQ(2u, e.attributes.size());
  EXPECT_EQ("a", e.attributes[0].first);
  EXPECT_EQ("3", e.attributes[0].second);
}

TEST(StandInXml, WritesCompactAndReplyLayouts) {
  Element rs("TxnDelRs");
  rs.set_attribute("requestID", "4");
  rs.set_attribute("statusMessage", "Object \"2F\" & <more>");
  Element& ret = rs.add("ItemRef");
  ret.add("ListID", "80000004-1290000000");
  ret.add("FullName", "Tom's");
  rs.add("Empty");
  EXPECT_EQ("<TxnDelRs requestID=\"4\" statusMessage=\"Object &quot;2F&quot; &amp; &lt;more&gt;\">"
            "<ItemRef><ListID>80000004-1290000000</ListID><FullName>Tom&apos;s</FullName></ItemRef>"
            "<Empty></Empty></TxnDelRs>",
            to_string(rs));
  EXPECT_NE(std::string::npos, to_string(rs, true).find("<Empty/>"));
  EXPECT_EQ("<TxnDelRs requestID=\"4\" statusMessage=\"Object &quot;2F&quot; &amp; &lt;more&gt;\">\n"
            "<ItemRef>\n"
            "<ListID>80000004-1290000000</ListID>\n"
            "<FullName>Tom&apos;s</FullName>\n"
            "</ItemRef>\n"
            "<Empty />\n"
            "</TxnDelRs>\n",
            to_reply_lines(rs));
}

// What the writers produce parses back to the same tree.
TEST(StandInXml, WrittenTextParsesBack) {
  Element e("A");
  e.set_attribute("q", "\"'<&>");
  e.set_attribute("name", "a\tb\nc\rd  e");  // normalised to spaces unless written as references
  e.add("B", "x & y\n z\r\n\tw");            // a carriage return is kept, not read as a line feed
  e.add("C").add("D", "\xE2\x82\xAC");
  EXPECT_NE(std::string::npos, to_string(e).find("name=\"a&#9;b&#10;c&#13;d  e\""));
  for (const std::string& text : {to_string(e), to_reply_lines(e)}) {
    SCOPED_TRACE(text);
    const Element back = parse_element(text);
    EXPECT_EQ(to_string(e), to_string(back));
    EXPECT_EQ("x & y\n z\r\n\tw", back.child_text("B"));
    ASSERT_NE(nullptr, back.attribute("name"));
    EXPECT_EQ("a\tb\nc\rd  e", *back.attribute("name"));
  }
}

}  // namespace
}  // namespace qbstandin::xml
