// Reply documents: the Xerces-C parse of one reply and the DOM utilities.
#include "Tessel/qbxml.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Tessel/qbutils.h"

// Turns UTF-8 reply text into a Xerces DOM tree and reads names, text, numbers and attributes back
// out of it. Wanted names go through AnsiToXml once and are then compared in UTF-16, while values
// leave through XmlToAnsi. A CQbResponse starts Xerces, parses in its constructor and from then on
// passes its document element to the static CQbXml lookups. Those lookups pass absence along: a
// missing node becomes null, then empty text, then 0, so calls can be chained without checks
// between them. The parser owns the document, so nodes die with the response or at its next Parse.
XERCES_CPP_NAMESPACE_USE

namespace {

typedef std::basic_string<XMLCh> XmlString;

// UTF-8 to the parser's UTF-16, for comparing wanted names with node names
// without converting every node's name on the way.
XmlString AnsiToXml(const char* text)
{
    // Worked example: the bytes C3 A9 give c = 3 with one byte to come, then (3 << 6) | 0x29 =
    // 0xE9.
    XmlString out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned int c = *p++;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            // A continuation byte with no lead byte before it stands alone as one '?'.
            c = '?';
        }
        // The terminating zero is no continuation byte, so a sequence cut off by the end of the
        // text stops here and is not read past.
        for (; extra > 0 && (*p & 0xC0) == 0x80; extra--)
            c = (c << 6) | (*p++ & 0x3F);
        // A sequence cut short gives a single '?'; the byte that broke it off is not consumed and
        // starts the next character.
        if (extra > 0)
            c = '?';
        // Characters beyond 16 bits need a surrogate pair: U+1F600 leaves 0xF600, which splits
        // into D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += (XMLCh)(0xD800 + (c >> 10));
            out += (XMLCh)(0xDC00 + (c & 0x3FF));
        } else {
            out += (XMLCh)c;
        }
    }
    return out;
}

bool IsBlank(XMLCh c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Node names are compared trimmed of surrounding white space, wanted names
// as they stand; case counts.
bool NameEquals(const XMLCh* nodeName, const XmlString& wanted)
{
    // DOM names should not be null, but a null one is treated as an empty name.
    if (nodeName == NULL)
        return wanted.empty();
    while (IsBlank(*nodeName))
        nodeName++;
    size_t i = 0;
    for (; i < wanted.size(); i++) {
        // The wanted name holds no zero character, so a shorter node name fails at its own
        // terminator and is not read beyond it.
        if (nodeName[i] != wanted[i])
            return false;
    }
    // Whatever follows the wanted name must be blank: "Name " matches "Name", "NameX" does not.
    for (const XMLCh* rest = nodeName + i; *rest != 0; rest++) {
        if (!IsBlank(*rest))
            return false;
    }
    return true;
}

DOMNode* FindFirstBelow(DOMNode* node, const XmlString& wanted)
{
    for (DOMNode* child = node->getFirstChild(); child != NULL; child = child->getNextSibling()) {
        // The child is tested before its own descendants, which gives document order: an outer
        // match wins over one nested inside it or standing after it.
        if (NameEquals(child->getNodeName(), wanted))
            return child;
        DOMNode* found = FindFirstBelow(child, wanted);
        if (found != NULL)
            return found;
    }
    return NULL;
}

void FindAllBelow(DOMNode* node, const XmlString& wanted, CPtrArray* found)
{
    for (DOMNode* child = node->getFirstChild(); child != NULL; child = child->getNextSibling()) {
        if (NameEquals(child->getNodeName(), wanted))
            found->Add(child);
        else
            FindAllBelow(child, wanted, found);
    }
}

// Whether an attribute's name is the wanted one, ignoring the case of ASCII
// letters as CString::CompareNoCase does: 1 or 0, or -1 for a name with a
// character beyond ASCII, which the caller compares in UTF-8. Every report
// cell asks this of its attributes; converting each name first costs more
// than the rest of reading the cell.
int AsciiNameMatches(const XMLCh* nodeName, const char* wanted)
{
    if (nodeName == NULL)
        return -1;
    const unsigned char* w = reinterpret_cast<const unsigned char*>(wanted != NULL ? wanted : "");
    for (;; nodeName++, w++) {
        const XMLCh c = *nodeName;
        // This must come before the casts below, which keep only the low byte: 0x0141 would
        // otherwise pass for 'A' (0x41).
        if (c >= 0x80)
            return -1;
        const unsigned char a = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : (unsigned char)c;
        const unsigned char b = (*w >= 'A' && *w <= 'Z') ? (unsigned char)(*w + ('a' - 'A')) : *w;
        if (a != b) {
            // The rest of the name may still hold a character beyond ASCII,
            // which compares in UTF-8 as well: no match either way, since
            // the ASCII parts already differ.
            return 0;
        }
        // Both characters are equal here, so a zero means both names ended together. If only one
        // had ended, the test above would have returned 0.
        if (a == 0)
            return 1;
    }
}

}  // namespace

CString XmlToAnsi(const XMLCh* text)
{
    CString out;
    if (text == NULL)
        return out;
    size_t length = 0;
    while (text[length] != 0)
        length++;
    if (length == 0)
        return out;
    // At most three bytes per UTF-16 unit (a pair of four bytes is two units).
    char* buffer = out.GetBuffer((int)(length * 3));
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        unsigned int c = text[i];
        if (c < 0x80) {
            buffer[n++] = (char)c;
            continue;
        }
        // A high surrogate counts as half of a pair only when a low one follows: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment then steps over the low
        // half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            buffer[n++] = '?';
            continue;
        }
        // The branches write the lead byte and any middle bytes; the last six bits are written
        // once after them for all lengths. U+20AC becomes E2 82 here and AC below.
        if (c < 0x800) {
            buffer[n++] = (char)(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            buffer[n++] = (char)(0xE0 | (c >> 12));
            buffer[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
        } else {
            buffer[n++] = (char)(0xF0 | (c >> 18));
            buffer[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
            buffer[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
        }
        buffer[n++] = (char)(0x80 | (c & 0x3F));
    }
    // The buffer was filled without a terminator, so the length has to be passed explicitly.
    out.ReleaseBuffer((int)n);
    return out;
}

CQbXml::CQbXml()
{
}

CQbXml::~CQbXml()
{
}

DOMNode* CQbXml::FindFirst(DOMNode* node, const char* name)
{
    if (node == NULL)
        return NULL;
    return FindFirstBelow(node, AnsiToXml(name));
}

CPtrArray* CQbXml::FindAll(DOMNode* node, const char* name)
{
    if (node == NULL)
        return NULL;
    // With no match the array is empty, not null. The caller frees the array but not the nodes in
    // it, which belong to the document.
    CPtrArray* found = new CPtrArray;
    FindAllBelow(node, AnsiToXml(name), found);
    return found;
}

CString CQbXml::GetText(DOMNode* node)
{
    if (node == NULL || node->getFirstChild() == NULL)
        return CString();
    // An element as first child has a null node value, which XmlToAnsi turns into empty text. Text
    // standing after a first child of another kind is not collected.
    return XmlToAnsi(node->getFirstChild()->getNodeValue());
}

CString CQbXml::GetChildText(DOMNode* node, const char* name)
{
    return GetText(FindFirst(node, name));
}

CString CQbXml::GetAttribute(DOMNode* node, const char* name)
{
    if (node == NULL)
        return CString();
    DOMNamedNodeMap* attributes = node->getAttributes();
    // Only elements have an attribute map; text nodes and the like return null.
    if (attributes == NULL)
        return CString();
    for (XMLSize_t i = 0; i < attributes->getLength(); i++) {
        DOMNode* attribute = attributes->item(i);
        const int same = AsciiNameMatches(attribute->getNodeName(), name);
        // The slower UTF-8 comparison runs only when the quick one could not decide (-1); a plain
        // mismatch (0) goes straight to the next attribute.
        if (same > 0 || (same < 0 && XmlToAnsi(attribute->getNodeName()).CompareNoCase(name) == 0))
            return XmlToAnsi(attribute->getNodeValue());
    }
    return CString();
}

int CQbXml::GetInt(DOMNode* node)
{
    if (node == NULL)
        return 0;
    return ToInt(GetText(node));
}

int CQbXml::GetChildInt(DOMNode* node, const char* name)
{
    return GetInt(FindFirst(node, name));
}

CString CQbXml::GetPathText(DOMNode* node, const CStringArray& path)
{
    // Without the size test an empty path would return the text of the starting node itself.
    if (node == NULL || path.GetSize() == 0)
        return CString();
    DOMNode* current = node;
    for (INT_PTR i = 0; i < path.GetSize(); i++) {
        XmlString wanted = AnsiToXml(path.GetAt(i));
        DOMNode* next = NULL;
        for (DOMNode* child = current->getFirstChild(); child != NULL; child = child->getNextSibling()) {
            if (NameEquals(child->getNodeName(), wanted)) {
                // The first child of that name is final, with no going back: for the path A, B, if
                // the first A has no B the result is empty even when a second A has one.
                next = child;
                break;
            }
        }
        if (next == NULL)
            return CString();
        current = next;
    }
    return GetText(current);
}

int CQbXml::GetPathInt(DOMNode* node, const CStringArray& path)
{
    return ToInt(GetPathText(node, path));
}

int CQbXml::ToInt(const char* text)
{
    // Unsigned arithmetic wraps as the 32-bit sum the callers expect, without
    // overflow being undefined.
    unsigned int value = 0;
    // "42" gives 4, then 4 * 10 + 2 = 42. Empty text gives 0, so an absent element reads as zero;
    // "4294967297" wraps round to 1.
    for (const char* p = text; *p != 0; p++)
        value = value * 10u + (unsigned int)((int)(signed char)*p - '0');
    return (int)value;
}

float CQbXml::ToFloat(const char* text)
{
    float value = 0.0f;
    float scale = 0.1f;
    bool afterPoint = false;
    for (const char* p = text; *p != 0; p++) {
        int digit = (int)(signed char)*p - '0';
        // The point is caught before its meaningless digit value is used. "12.5" builds 12, then
        // adds 5 * 0.1; a further decimal would be weighted 0.01.
        if (*p == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            value = value * 10.0f + (float)digit;
        } else {
            value = value + (float)digit * scale;
            scale = scale / 10.0f;
        }
    }
    return value;
}

CQbResponse::CQbResponse(const char* reply) : m_pDocument(NULL), m_pParser(NULL), m_strResponse(reply)
{
    try {
        // Xerces counts these calls, so each response pairs one Initialize with one Terminate and
        // several responses can be alive at once.
        XMLPlatformUtils::Initialize();
    } catch (const XMLException& e) {
        throw CQbException(CString("Error during Xerces-c Initialization.\n") +
                           "  Exception message:" + XmlToAnsi(e.getMessage()));
    }
    try {
        CString text(m_strResponse);
        Parse(text);
    } catch (...) {
        // No response exists after a failed parse, so nothing else would give
        // back the parser or the initialisation.
        delete m_pParser;
        m_pParser = NULL;
        m_pDocument = NULL;
        XMLPlatformUtils::Terminate();
        throw;
    }
}

CQbResponse::~CQbResponse()
{
    // The parser must go first, because it and its document use memory managed by the Xerces
    // platform that Terminate shuts down.
    delete m_pParser;
    XMLPlatformUtils::Terminate();
}

void CQbResponse::Parse(const char* text)
{
    // A repeated parse drops the former document, and every node handed out from it becomes
    // invalid. If the new parse fails, m_pDocument stays null and lookups find nothing.
    if (m_pParser != NULL) {
        delete m_pParser;
        m_pParser = NULL;
        m_pDocument = NULL;
    }
    m_pParser = new XercesDOMParser(NULL, XMLPlatformUtils::fgMemoryManager, NULL);
    // A reply must never make the parser open a file or an address; replies
    // carry no DOCTYPE, so nothing else changes.
    m_pParser->setLoadExternalDTD(false);
    m_pParser->setDisableDefaultEntityResolution(true);

    // The false means the source does not adopt the buffer: it reads the text in place, so the
    // text must outlive the parse.
    MemBufInputSource* source =
        new MemBufInputSource(reinterpret_cast<const XMLByte*>(text), strlen(text), "prodInfo", false);
    CString failure;
    // Failures are noted here and thrown only at the end, so that the source is freed on every
    // path and the catch-all below cannot swallow the CQbException.
    bool failed = false;
    try {
        m_pParser->parse(*source);
        // Without an error handler the parser does not throw: it counts the
        // fatal error and leaves an empty or partial document.
        DOMDocument* document = m_pParser->getDocument();
        if (m_pParser->getErrorCount() > 0 || document == NULL || document->getDocumentElement() == NULL) {
            failed = true;
            failure = CString("Unexpected exception during parsing: '") + text + "'\n";
        } else {
            m_pDocument = document;
        }
    } catch (const XMLException& e) {
        failed = true;
        failure = CString("Error during parsing: '") + text + "'\n" + "Exception message is:  \n" +
                  XmlToAnsi(e.getMessage()) + "\n";
    } catch (const DOMException& e) {
        failed = true;
        failure = CString("DOM Error during parsing: '") + text + "'\n" +
                  "DOMException message is:  " + XmlToAnsi(e.getMessage());
        // The limit of 2047 passed below leaves room for the terminator.
        XMLCh message[2048];
        if (DOMImplementation::loadDOMExceptionMsg(e.code, message, 2047))
            failure += "Message is: " + XmlToAnsi(message);
    } catch (...) {
        failed = true;
        failure = CString("Unexpected exception during parsing: '") + text + "'\n";
    }
    delete source;
    if (failed)
        throw CQbException(failure);
}

DOMElement* CQbResponse::GetDocumentElement()
{
    if (m_pDocument == NULL)
        return NULL;
    return m_pDocument->getDocumentElement();
}

DOMNode* CQbResponse::FindFirst(const char* name)
{
    // The search starts below the document element, so the root's own name is never found.
    return CQbXml::FindFirst(GetDocumentElement(), name);
}

CPtrArray* CQbResponse::FindAll(const char* name)
{
    return CQbXml::FindAll(GetDocumentElement(), name);
}

int CQbResponse::GetPathInt(const CStringArray& path)
{
    return CQbXml::GetPathInt(GetDocumentElement(), path);
}

CString CQbResponse::GetStatusAttribute(const char* name)
{
    DOMElement* root = GetDocumentElement();
    if (root == NULL)
        return CString();
    // Converted once, on the first call, as every status getter comes through here. These names
    // are compared exactly, without the trimming NameEquals does.
    static const XmlString kMsgsRs = AnsiToXml("QBXMLMsgsRs");
    static const XmlString kPosMsgsRs = AnsiToXml("QBPOSXMLMsgsRs");
    static const XmlString kText = AnsiToXml("#text");
    for (DOMNode* child = root->getFirstChild(); child != NULL; child = child->getNextSibling()) {
        const XMLCh* childName = child->getNodeName();
        if (kMsgsRs != childName && kPosMsgsRs != childName)
            continue;
        // The white space between elements stays in the DOM as text nodes.
        for (DOMNode* reply = child->getFirstChild(); reply != NULL; reply = reply->getNextSibling()) {
            // The first node that is not text decides: if it lacks the attribute the answer is
            // empty, and later replies are not consulted. A message element holding only text is
            // passed over.
            if (kText != reply->getNodeName())
                return GetAttribute(reply, name);
        }
    }
    return CString();
}

CString CQbResponse::GetRequestID()
{
    return GetStatusAttribute("requestID");
}

CString CQbResponse::GetStatusCode()
{
    return GetStatusAttribute("statusCode");
}

BOOL CQbResponse::IsStatusOk()
{
    // A reply without a status code also counts as OK, since atoi of empty text is 0.
    return atoi(GetStatusCode()) == 0;
}

CString CQbResponse::GetStatusMessage()
{
    return GetStatusAttribute("statusMessage");
}

CString CQbResponse::GetStatusSeverity()
{
    return GetStatusAttribute("statusSeverity");
}

BOOL CQbResponse::IsStatusError()
{
    // This is not the opposite of IsStatusOk: a nonzero code with severity "Warn" is neither OK
    // nor an error.
    return GetStatusSeverity() == "Error";
}

CString CQbResponse::GetIteratorID()
{
    return GetStatusAttribute("iteratorID");
}

int CQbResponse::GetIteratorRemainingCount()
{
    // Without the attribute, as in a reply to a query that uses no iterator, this gives 0, the
    // same as when nothing remains.
    return atoi(GetStatusAttribute("iteratorRemainingCount"));
}

int CQbResponse::GetRetCount()
{
    return atoi(GetStatusAttribute("retCount"));
}
