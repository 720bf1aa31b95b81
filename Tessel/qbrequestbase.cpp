// The request layer: envelope, sending, the last reply and its status.
#include "Tessel/qbrequestbase.h"

#include <stdlib.h>
#include <string.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Tessel/qbattrlist.h"
#include "Tessel/qbeventlog.h"
#include "Tessel/qbfieldlist.h"
#include "Tessel/qbutils.h"
#include "Tessel/qbxml.h"

// Wraps a request element in the transport's header and footer, passes the text to ProcessRequest
// and parses the answer into a new CQbResponse. The three Send methods return that reply without
// storing it; an operation drops the old reply, sends, and gives the result to KeepResponse, from
// where GetStatusCode and GetStatusMessage read it. Construction starts COM and Xerces, and
// destruction ends both after dropping the reply. The virtual methods are bare defaults here:
// IsOpen answers FALSE and ProcessRequest records the text but returns none.
XERCES_CPP_NAMESPACE_USE

CQbRequestBase::CQbRequestBase(const char* appName, const char* appId, const char* logFolder)
    : m_strAppName(appName ? appName : ""),
      m_strAppId(appId ? appId : ""),
      m_bstrTicket(NULL),
      m_pEventLog(NULL),
      m_pLastResponse(NULL),
      m_pFailedObject(NULL),
      m_bComInitialized(FALSE),
      m_nMacroCounter(0)
{
    // COM is counted per thread, so the object must be created and destroyed on the same thread
    // for CoUninitialize to match this call.
    CoInitialize(NULL);
    m_bComInitialized = TRUE;
    try {
        XMLPlatformUtils::Initialize();
    } catch (const XMLException& e) {
        // No object is made, so the destructor will not balance COM for us.
        CoUninitialize();
        CString message = "Error during Xerces-c Initialization.\n";
        message += "  Exception message:";
        // Not through the parser's transcoder: a failed start-up may be its very
        // transcoding service.
        message += XmlToAnsi(e.getMessage());
        throw CQbException(message);
    }
    m_pEventLog = new CQbEventLog(logFolder);
    m_nMacroCounter = 0;
}

CQbRequestBase::~CQbRequestBase()
{
    // The reply holds a parser document, so it goes before the parser library.
    DeleteLastResponse();
    if (m_bstrTicket != NULL) {
        SysFreeString(m_bstrTicket);
        m_bstrTicket = NULL;
    }
    if (m_bComInitialized)
        CoUninitialize();
    // Xerces counts its Initialize calls; this gives back the one made by the constructor.
    XMLPlatformUtils::Terminate();
    delete m_pEventLog;
}

BOOL CQbRequestBase::IsOpen()
{
    return FALSE;
}

void CQbRequestBase::Open()
{
}

void CQbRequestBase::Close()
{
}

CString CQbRequestBase::ProcessRequest(const char* request)
{
    m_strLastRequest = request;
    return CString();
}

CString CQbRequestBase::GetErrorText(HRESULT)
{
    return CString();
}

CString CQbRequestBase::GetRequestHeader()
{
    return CString();
}

CString CQbRequestBase::GetRequestFooter()
{
    return CString();
}

CString CQbRequestBase::BuildObjectRequest(const char* name, CQbAttrList* attrs, CQbFieldList* fields)
{
    CString text = GetRequestHeader();
    text += "<";
    text += name;
    text += " requestID=\"1688\"";
    if (attrs != NULL)
        text += attrs->ToXml();
    text += ">";
    if (fields != NULL)
        fields->AppendXml(text);
    text += "</";
    text += name;
    text += ">";
    text += GetRequestFooter();
    return text;
}

// The body goes in exactly as given, so the values in it must already be escaped, as AddTxnDataExt
// does.
CString CQbRequestBase::BuildTextRequest(const char* name, const char* body)
{
    CString text = GetRequestHeader();
    text += "<";
    text += name;
    text += " requestID=\"8888\">";
    if (body != NULL)
        text += body;
    text += "</";
    text += name;
    text += ">";
    text += GetRequestFooter();
    return text;
}

CQbResponse* CQbRequestBase::SendObjectRequest(const char* name, CQbAttrList* attrs, CQbFieldList* fields)
{
    CString request = BuildObjectRequest(name, attrs, fields);
    CString reply = ProcessRequest(request);
    return new CQbResponse(reply);
}

CQbResponse* CQbRequestBase::SendTextRequest(const char* name, const char* body)
{
    CString request = BuildTextRequest(name, body);
    CString reply = ProcessRequest(request);
    return new CQbResponse(reply);
}

CQbResponse* CQbRequestBase::SendRequest(const char* body)
{
    ASSERT(body != NULL);
    CString request = GetRequestHeader();
    if (body != NULL)
        request += body;
    request += GetRequestFooter();
    CString reply = ProcessRequest(request);
    return new CQbResponse(reply);
}

CQbResponse* CQbRequestBase::GetLastResponse()
{
    return m_pLastResponse;
}

// -1 means that no reply is kept, for instance when a send threw after the old reply had been
// dropped.
int CQbRequestBase::GetStatusCode()
{
    if (m_pLastResponse == NULL)
        return -1;
    return atoi(m_pLastResponse->GetStatusCode());
}

CString CQbRequestBase::GetStatusMessage()
{
    if (m_pLastResponse == NULL)
        return CString("Internal Error : QuickBooks connection function failed");
    return m_pLastResponse->GetStatusMessage();
}

BOOL CQbRequestBase::IsAccepted()
{
    return m_pLastResponse != NULL && !m_pLastResponse->IsStatusError();
}

void CQbRequestBase::ThrowIfRefused()
{
    if (!IsAccepted())
        throw CQbException(GetStatusMessage(), GetStatusCode());
}

void CQbRequestBase::SetLastError(const char* text)
{
    ASSERT(text != NULL);
    m_strLastError = text ? text : "";
    m_pEventLog->Write(m_strLastError);
}

void CQbRequestBase::EnableEventLog()
{
    m_pEventLog->Enable();
}

void CQbRequestBase::DisableEventLog()
{
    m_pEventLog->Disable();
}

// Counts the name twice, the value once, and 5 for four angle brackets and a slash. Name "Memo"
// with value "abc" gives 8 + 3 + 5 = 16 characters. Any growth of the value through escaping is
// not included.
int CQbRequestBase::EstimateElementSize(const char* name, const char* value)
{
    return 2 * (int)strlen(name) + (int)strlen(value) + 5;
}

// Two pairs of tags cost 5 characters each: "Ref", "ID" and "7" give 6 + 4 + 1 + 10 = 21.
int CQbRequestBase::EstimateNestedElementSize(const char* outer, const char* inner, const char* value)
{
    return 2 * (int)strlen(outer) + 2 * (int)strlen(inner) + (int)strlen(value) + 10;
}

void CQbRequestBase::DeleteLastResponse()
{
    delete m_pLastResponse;
    m_pLastResponse = NULL;
}

// Takes ownership of the reply. The comparison of the two pointers prevents a reply that is
// already stored from being deleted and then kept.
void CQbRequestBase::KeepResponse(CQbResponse* response)
{
    // Opening a connection on the way (a request sent while closed) leaves
    // the host reply behind; the newer reply replaces it.
    if (m_pLastResponse != NULL && m_pLastResponse != response)
        delete m_pLastResponse;
    m_pLastResponse = response;
}
