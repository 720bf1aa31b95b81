// Reply documents: what an unparsable reply throws, the status attributes of
// the first reply element, and the DOM searches.
#include "Tessel/tessel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "tests/support/testenv.h"

// Parses small reply texts into CQbResponse objects and reads them back through the status
// getters, the node searches and the static CQbXml helpers. The nodes found belong to the
// response's document, so each test keeps its response alive while it uses them; arrays from
// FindAll are freed separately. Failed parses are turned into plain text so that they can be
// compared like any other result. The macro here lets DOMNode be written without its namespace.
XERCES_CPP_NAMESPACE_USE

namespace {

// Gives the message of the exception thrown by the constructor, or "parsed" when there was none.
// The response is gone by the time this returns, so a call also runs through a full set-up and
// tear-down.
std::string failure_of(const std::string& reply) {
  try {
    CQbResponse response(reply.c_str());
  } catch (CQbException e) {
    return std::string(e.GetErrorMessage());
  }
  return "parsed";
}

std::string name_of(DOMNode* node) { return node == nullptr ? "null" : std::string(XmlToAnsi(node->getNodeName())); }

// Holds the shapes the searches must tell apart: an ItemRet inside another, a Name two levels
// below Ref, and an empty element whose name starts with a small letter.
const char kItems[] = "<?xml version=\"1.0\" ?>"
                      "<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode=\"0\">"
                      "<ItemRet><Name>outer</Name><ItemRet><Name>inner</Name></ItemRet></ItemRet>"
                      "<ItemRet><Name>second</Name><Ref><Deep><Name>deep</Name></Deep></Ref></ItemRet>"
                      "<companyRet/>"
                      "</ItemQueryRs></QBXMLMsgsRs></QBXML>";

}  // namespace

TEST(QbResponseParse, UnparsableRepliesThrowWithTheReplyQuoted) {
  const std::string cases[] = {
      "",                                                    // empty
      "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><ItemQ",  // truncated
      "Internal error: service unavailable",                 // no XML at all
      "<QBXML><QBXMLMsgsRs></QBXML>",                        // mismatched tags
  };
  for (const auto& reply : cases) {
    SCOPED_TRACE(reply);
    // The reply is quoted whole and unchanged, so an empty one gives "Unexpected exception during
    // parsing: ''" and a line break.
    EXPECT_EQ("Unexpected exception during parsing: '" + reply + "'\n", failure_of(reply));
  }
}

TEST(QbResponseParse, RepliesAreNotAllowedToFetchEntities) {
  testenv::ScopedEnv env;
  // The file really exists, so its text can't be absent merely because there was nothing to read.
  testenv::write_file(env.path("secret.txt"), "TOPSECRET");
  std::string reply = "<?xml version=\"1.0\"?><!DOCTYPE QBXML [<!ENTITY leak SYSTEM \"file://" +
                      env.path("secret.txt") +
                      "\">]><QBXML><QBXMLMsgsRs><R statusMessage=\"&leak;\"/>"
                      "</QBXMLMsgsRs><Leak>&leak;</Leak></QBXML>";
  std::string outcome;
  try {
    CQbResponse response(reply.c_str());
    // The entity is used in an attribute and in element text, and both are gathered into one
    // string. Parsing without the content and throwing are both accepted outcomes; only the file's
    // text must not appear.
    outcome = std::string(response.GetStatusMessage()) + "|" + std::string(CQbXml::GetText(response.FindFirst("Leak")));
  } catch (CQbException e) {
    outcome = std::string(e.GetErrorMessage());
  }
  EXPECT_EQ(std::string::npos, outcome.find("TOPSECRET")) << outcome;
}

TEST(QbResponseStatus, FirstReplyElementSkippingWhiteSpace) {
  const char reply[] = "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n  \n"
                       "<ItemInventoryQueryRs requestID=\"1688\" StatusCode=\"1\" statusSeverity=\"Info\" "
                       "STATUSMESSAGE=\"A query request did not find a matching object in QuickBooks\" "
                       "iteratorRemainingCount=\"700\" iteratorID=\"{abc}\" retCount=\"500\"></ItemInventoryQueryRs>\n"
                       "<ItemInventoryQueryRs statusCode=\"3100\"/>\n"
                       "</QBXMLMsgsRs>\n</QBXML>\n";
  CQbResponse response(reply);
  EXPECT_STREQ("1688", response.GetRequestID());
  EXPECT_STREQ("1", response.GetStatusCode());  // attribute names ignore case
  // The code alone decides: "1" is not OK even though the severity is only "Info". The second
  // reply element, with code 3100, plays no part.
  EXPECT_FALSE(response.IsStatusOk());
  EXPECT_STREQ("Info", response.GetStatusSeverity());
  EXPECT_STREQ("A query request did not find a matching object in QuickBooks", response.GetStatusMessage());
  EXPECT_STREQ("{abc}", response.GetIteratorID());
  EXPECT_EQ(700, response.GetIteratorRemainingCount());
  EXPECT_EQ(500, response.GetRetCount());
}

TEST(QbResponseStatus, ContainerNamesAndFallbacks) {
  struct {
    const char* what;
    const char* reply;
    // An empty code means that no reply element with a status was found. The name of the root
    // element doesn't matter, as the point-of-sale case shows with its root X.
    const char* code;
  } const cases[] = {
      {"no message container", "<QBXML><Other><R statusCode=\"5\"/></Other></QBXML>", ""},
      {"container of text only, then a real one",
       "<QBXML><QBXMLMsgsRs>\n</QBXMLMsgsRs><QBXMLMsgsRs><R statusCode=\"7\"/></QBXMLMsgsRs></QBXML>", "7"},
      {"point-of-sale container", "<X><QBPOSXMLMsgsRs><R statusCode=\"9\"/></QBPOSXMLMsgsRs></X>", "9"},
      {"container names match case-sensitively", "<QBXML><qbxmlmsgsrs><R statusCode=\"5\"/></qbxmlmsgsrs></QBXML>", ""},
      {"a comment is a reply element too", "<QBXML><QBXMLMsgsRs><!-- c --><R statusCode=\"5\"/></QBXMLMsgsRs></QBXML>",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQbResponse response(c.reply);
    EXPECT_STREQ(c.code, response.GetStatusCode());
  }
  CQbResponse bare("<QBXML/>");
  // A reply without any reply element counts as OK, with empty texts and zero counts. A true
  // result therefore doesn't prove that a status was received.
  EXPECT_TRUE(bare.IsStatusOk());
  EXPECT_STREQ("", bare.GetStatusMessage());
  EXPECT_STREQ("", bare.GetIteratorID());
  EXPECT_EQ(0, bare.GetIteratorRemainingCount());
  EXPECT_EQ(0, bare.GetRetCount());
}

TEST(QbXmlSearch, FindAllDoesNotDescendIntoAMatch) {
  CQbResponse response(kItems);
  std::unique_ptr<CPtrArray> items(response.FindAll("ItemRet"));
  // Three ItemRet elements exist, but the inner one lies within a match and is left out, which
  // makes two.
  ASSERT_EQ(2, items->GetSize());
  EXPECT_STREQ("outer", CQbXml::GetChildText(static_cast<DOMNode*>(items->GetAt(0)), "Name"));
  EXPECT_STREQ("second", CQbXml::GetChildText(static_cast<DOMNode*>(items->GetAt(1)), "Name"));
  std::unique_ptr<CPtrArray> none(response.FindAll("CompanyRet"));  // element names keep their case
  // No match gives an empty array, while a null start node gives null, so a caller must allow for
  // both.
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, none->GetSize());
  EXPECT_EQ(nullptr, CQbXml::FindAll(nullptr, "ItemRet"));
}

TEST(QbXmlSearch, FindFirstIsDepthFirstAndSkipsTheStartNode) {
  CQbResponse response(kItems);
  DOMNode* outer = response.FindFirst("ItemRet");
  ASSERT_NE(nullptr, outer);
  EXPECT_STREQ("outer", CQbXml::GetChildText(outer, "Name"));
  DOMNode* inner = CQbXml::FindFirst(outer, "ItemRet");  // never the node itself
  ASSERT_NE(nullptr, inner);
  EXPECT_STREQ("inner", CQbXml::GetChildText(inner, "Name"));
  // The search stays below its start node: the "second" ItemRet comes later in the document but
  // isn't under the inner one.
  EXPECT_EQ(nullptr, CQbXml::FindFirst(inner, "ItemRet"));
  EXPECT_EQ("null", name_of(response.FindFirst("companyret")));
  EXPECT_EQ("companyRet", name_of(response.FindFirst("companyRet")));
  EXPECT_STREQ("", CQbXml::GetText(response.FindFirst("companyRet")));  // no children
  EXPECT_STREQ("", CQbXml::GetText(nullptr));
  EXPECT_STREQ("", CQbXml::GetAttribute(nullptr, "x"));
}

TEST(QbXmlSearch, PathsFollowDirectChildren) {
  CQbResponse response(kItems);
  // The temporary array is freed at the end of this statement. The node outlives it because it
  // belongs to the response.
  DOMNode* second = static_cast<DOMNode*>(std::unique_ptr<CPtrArray>(response.FindAll("ItemRet"))->GetAt(1));
  struct {
    const char* what;
    const char* names[3];
    // The count says how many names are in use, since the unused slots of the array are null and
    // must not be added to the path.
    int count;
    const char* text;
  } const cases[] = {
      {"two levels", {"Ref", "Deep"}, 2, ""},
      {"three levels", {"Ref", "Deep", "Name"}, 3, "deep"},
      {"second name missing", {"Ref", "Name"}, 2, ""},  // Name exists deeper, not directly
      {"empty path", {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CStringArray path;
    for (int i = 0; i < c.count; i++) path.Add(c.names[i]);
    // Only text directly inside the last element counts: Ref then Deep ends at an element holding
    // just a Name, so the result is empty. The empty path gives an empty text too, not the start
    // node's.
    EXPECT_STREQ(c.text, CQbXml::GetPathText(second, path));
  }
  CStringArray count;
  count.Add("QBXMLMsgsRs");
  CQbResponse numbers("<R><QBXMLMsgsRs><N>42</N></QBXMLMsgsRs><QBXMLMsgsRs>17</QBXMLMsgsRs></R>");
  // The path doesn't go on to the second container, whose text 17 would have been a number.
  EXPECT_EQ(0, numbers.GetPathInt(count));  // the first match holds an element, not text
  count.Add("N");
  // A path on the response starts below the root element, so its first name is a child of the root
  // and not the root itself.
  EXPECT_EQ(42, numbers.GetPathInt(count));
  // N is a grandchild of the root here, so this lookup reaches deeper than direct children, unlike
  // the path lookups.
  EXPECT_EQ(42, CQbXml::GetChildInt(numbers.GetDocumentElement(), "N"));
}

TEST(QbXmlNumbers, DigitTextsOnly) {
  EXPECT_EQ(42, CQbXml::ToInt("42"));
  EXPECT_EQ(0, CQbXml::ToInt(""));
  EXPECT_EQ(7, CQbXml::ToInt("007"));
  EXPECT_FLOAT_EQ(2.5f, CQbXml::ToFloat("2.5"));
  EXPECT_FLOAT_EQ(0.0f, CQbXml::ToFloat(""));
  EXPECT_FLOAT_EQ(12.25f, CQbXml::ToFloat("12.25"));
  // A point with no digits after it is accepted and adds nothing.
  EXPECT_FLOAT_EQ(3.0f, CQbXml::ToFloat("3."));
}

TEST(QbXmlText, NamesAndValuesComeOutAsUtf8) {
  // "Müller & Söhne" and a character beyond the 16-bit range, sent as UTF-8.
  CQbResponse response("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><R statusMessage=\"\xc3\xa9t\xc3\xa9\">"
                       "<Name>M\xc3\xbcller &amp; S\xc3\xb6hne \xf0\x9f\x94\xa9</Name><Caf\xc3\xa9>x</Caf\xc3\xa9></R>"
                       "</QBXMLMsgsRs></QBXML>");
  EXPECT_STREQ("\xc3\xa9t\xc3\xa9", response.GetStatusMessage());
  // The last character takes four bytes in UTF-8 and two units in the parser's 16-bit text, so the
  // conversion has to join the pair again to give back the same four bytes. The entity for the
  // ampersand comes out as the plain character.
  EXPECT_STREQ("M\xc3\xbcller & S\xc3\xb6hne \xf0\x9f\x94\xa9", CQbXml::GetText(response.FindFirst("Name")));
  // Names to search for are given as UTF-8 as well, and must be converted the same way to match.
  EXPECT_STREQ("x", CQbXml::GetText(response.FindFirst("Caf\xc3\xa9")));
}

TEST(QbResponseLife, RepliesOutliveEachOtherWithoutAnOuterInitialise) {
  // Each reply holds its own count on the parser library, so deleting one
  // leaves the other readable.
  std::unique_ptr<CQbResponse> first(new CQbResponse("<A><QBXMLMsgsRs><R statusCode=\"1\"/></QBXMLMsgsRs></A>"));
  std::unique_ptr<CQbResponse> second(new CQbResponse("<A><QBXMLMsgsRs><R statusCode=\"2\"/></QBXMLMsgsRs></A>"));
  // If this shut the parser library down, the second document could no longer be read.
  first.reset();
  EXPECT_STREQ("2", second->GetStatusCode());
  // The constructor throws here, so no destructor of a finished response runs; the check after it
  // shows that the second reply is still readable.
  EXPECT_NE("parsed", failure_of("<broken"));  // a failed parse gives its count back too
  EXPECT_STREQ("2", second->GetStatusCode());
}

TEST(QbXmlText, AttributesAnswerToTheirNameInAnyCaseOfItsAsciiLetters) {
  CQbResponse response(
      "<?xml version=\"1.0\" ?><QBXML><R StatusCode=\"1\" statusMessage=\"m\" x\xc3\xa9=\"u\" \xc3\xa9x=\"v\"/></QBXML>");
  DOMNode* r = response.FindFirst("R");
  ASSERT_NE(nullptr, r);
  struct {
    // A name must match over its whole length: "status" is only the start of statusCode and
    // "statusCodeX" runs past it, so both give an empty text. An unknown or empty name is no
    // error.
    const char* name;
    const char* value;
  } const cases[] = {
      {"statuscode", "1"},
      {"STATUSCODE", "1"},
      {"StatusCode", "1"},
      {"statusMessage", "m"},
      {"status", ""},
      {"statusCodeX", ""},
      {"", ""},
      {"X\xc3\xa9", "u"},
      {"\xc3\xa9X", "v"},
      {"\xc3\x89x", ""},  // only ASCII letters fold
  };
  // The name is added to the failure text because one loop covers all the cases without a trace.
  for (const auto& c : cases) EXPECT_STREQ(c.value, CQbXml::GetAttribute(r, c.name)) << c.name;
}
