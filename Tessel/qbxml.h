#pragma once
// Reply documents. CQbXml holds the stateless DOM utilities (element search,
// element text, attributes, text to number) shared by replies and reports;
// CQbResponse keeps one reply text, parses it with Xerces-C and reads its
// status attributes. DOM nodes handed out live only as long as the response.
//
// Text read from the DOM is converted to UTF-8, the ANSI code page here; a
// lone UTF-16 surrogate, which no code page can hold, becomes '?'.

#include "Tessel/stdafx.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

/// A DOM string as UTF-8; null gives the empty string.
CString XmlToAnsi(const XMLCh* text);

// No data and no virtual operations.
class CQbXml
{
public:
    CQbXml();
    ~CQbXml();

    /// Depth-first, document order, over the descendants (never the node).
    static XERCES_CPP_NAMESPACE::DOMNode* FindFirst(XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
    /// New array of every match in document order; a match's own subtree is
    /// not searched. Null only for a null node.
    static CPtrArray* FindAll(XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
    /// The value of the node's first child node.
    static CString GetText(XERCES_CPP_NAMESPACE::DOMNode* node);
    static CString GetChildText(XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
    /// The attribute's name matched ignoring case.
    static CString GetAttribute(XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
    static int GetInt(XERCES_CPP_NAMESPACE::DOMNode* node);
    static int GetChildInt(XERCES_CPP_NAMESPACE::DOMNode* node, const char* name);
    /// Follows direct children name by name.
    static CString GetPathText(XERCES_CPP_NAMESPACE::DOMNode* node, const CStringArray& path);
    static int GetPathInt(XERCES_CPP_NAMESPACE::DOMNode* node, const CStringArray& path);
    /// Digits only: every character enters the sum as if it were a digit.
    static int ToInt(const char* text);
    /// Digits and one point only; no sign, no exponent.
    static float ToFloat(const char* text);
};

// No virtual destructor: always deleted through its own type.
class CQbResponse : public CQbXml
{
public:
    /// Parses the reply; throws CQbException when it cannot be parsed.
    CQbResponse(const char* reply);
    ~CQbResponse();

    void Parse(const char* text);
    XERCES_CPP_NAMESPACE::DOMElement* GetDocumentElement();

    using CQbXml::FindAll;
    using CQbXml::FindFirst;
    using CQbXml::GetPathInt;
    XERCES_CPP_NAMESPACE::DOMNode* FindFirst(const char* name);
    CPtrArray* FindAll(const char* name);
    int GetPathInt(const CStringArray& path);

    /// An attribute of the first reply element inside QBXMLMsgsRs (or
    /// QBPOSXMLMsgsRs); "" when there is none.
    CString GetStatusAttribute(const char* name);
    CString GetRequestID();
    CString GetStatusCode();
    BOOL IsStatusOk();
    CString GetStatusMessage();
    CString GetStatusSeverity();
    /// QuickBooks refused the request: the status severity is "Error".
    /// Information and warnings say the request was processed.
    BOOL IsStatusError();
    CString GetIteratorID();
    int GetIteratorRemainingCount();
    int GetRetCount();

protected:
    XERCES_CPP_NAMESPACE::DOMDocument* m_pDocument;
    XERCES_CPP_NAMESPACE::XercesDOMParser* m_pParser;
    CString m_strResponse;

private:
    CQbResponse(const CQbResponse&);
    CQbResponse& operator=(const CQbResponse&);
};
